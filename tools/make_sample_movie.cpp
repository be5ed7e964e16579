// Generator of the sample game's movies, Theora in Ogg:
//   make_sample_movie OUTPUT.ogv          the test movie: one second of eight
//                                         colour bars scrolling left, 160x96
//   make_sample_movie --logo OUTPUT.ogv   the logo: five seconds of a sun
//                                         rising behind two peaks, 320x176
// Both at 25 frames a second. Run by hand through tools/make_sample_movie.sh
// and tools/make_sample_game.sh; the outputs are committed.
#include "tools/make_sample_movie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace
{

sample_movie::Yuv FromRgb(double r, double g, double b)
{
    auto clamp = [](double v) { return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0)); };
    return {clamp(0.257 * r + 0.504 * g + 0.098 * b + 16), clamp(-0.148 * r - 0.291 * g + 0.439 * b + 128),
            clamp(0.439 * r - 0.368 * g - 0.071 * b + 128)};
}

// The sun climbs and brightens over two thirds of the movie; the peaks stay.
sample_movie::Yuv LogoPixel(int frame, int x, int y, int frames)
{
    const double t = std::min(1.0, frame / (frames * 0.66));
    const double sky = y / 176.0;
    double r = 40 + 50 * sky, g = 30 + 10 * sky, b = 80 + 10 * sky;
    const double sunY = 150 - 70 * t, dx = x - 160.0, dy = y - sunY;
    if (dx * dx + dy * dy < 42.0 * 42.0)
    {
        r = 120 + 135 * t;
        g = 80 + 110 * t;
        b = 40 + 40 * t;
    }
    // Two peaks: |x - centre| measured against a slope.
    const double left = 130 - std::fabs(x - 110.0) * 1.4, right = 130 - std::fabs(x - 210.0) * 1.4;
    if (y > 176 - std::max(left, right) + 30)
        r = g = b = 240;
    return FromRgb(r, g, b);
}

bool Save(const std::string& movie, const char* path)
{
    if (movie.empty())
    {
        std::fprintf(stderr, "make_sample_movie: the encoder refused the format\n");
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(movie.data(), static_cast<std::streamsize>(movie.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "make_sample_movie: cannot write %s\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--logo") == 0)
    {
        sample_movie::MovieFormat format;
        format.frameWidth = format.picWidth = 320;
        format.frameHeight = format.picHeight = 176;
        format.frames = 125;
        format.quality = 40;
        const std::string movie = sample_movie::EncodeMovie(
            format, [&](int frame, int x, int y) { return LogoPixel(frame, x, y, format.frames); });
        return Save(movie, argv[2]) ? 0 : 1;
    }
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s [--logo] OUTPUT.ogv\n", argv[0]);
        return 2;
    }
    sample_movie::MovieFormat format;
    format.frameWidth = format.picWidth = 160;
    format.frameHeight = format.picHeight = 96;
    format.frames = 25;
    format.quality = 48;
    const std::string movie = sample_movie::EncodeMovie(
        format, [&](int frame, int x, int) { return sample_movie::ColourBar(frame, x, format.picWidth, 4); });
    return Save(movie, argv[1]) ? 0 : 1;
}
