// Generator of the sample game's test movie: one second of eight colour bars
// scrolling left, 160x96 at 25 frames a second, Theora in Ogg.
//
// Run by hand through tools/make_sample_movie.sh; the output is committed.
//   make_sample_movie OUTPUT.ogv
#include "tools/make_sample_movie.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.ogv\n", argv[0]);
        return 2;
    }
    sample_movie::MovieFormat format;
    format.frameWidth = format.picWidth = 160;
    format.frameHeight = format.picHeight = 96;
    format.frames = 25;
    format.quality = 48;
    const std::string movie = sample_movie::EncodeMovie(
        format, [&](int frame, int x, int) { return sample_movie::ColourBar(frame, x, format.picWidth, 4); });
    if (movie.empty())
    {
        std::fprintf(stderr, "make_sample_movie: the encoder refused the format\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(movie.data(), static_cast<std::streamsize>(movie.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "make_sample_movie: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
