// Generator of the sample game's "cursor_change" sound: a short rising blip
// of two sine tones with a smooth attack and decay, written as Ogg Vorbis
// through libsndfile. Run by hand through tools/make_cursor_sound.sh; the
// output is committed.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.ogg\n", argv[0]);
        return 2;
    }
    const int rate = 44100;
    const double seconds = 0.12;
    const int frames = static_cast<int>(rate * seconds);
    const double pi = 3.14159265358979323846;
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double progress = static_cast<double>(i) / frames;
        // 880 Hz gliding up to 1320 Hz; a 5 ms attack, then an exponential decay.
        const double frequency = 880.0 + 440.0 * progress;
        const double envelope = std::fmin(1.0, t / 0.005) * std::exp(-progress * 4.0);
        samples[static_cast<size_t>(i)] =
            static_cast<float>(0.4 * envelope * std::sin(2 * pi * frequency * t));
    }
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file)
    {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    if (written != frames)
    {
        std::fprintf(stderr, "short write to %s\n", argv[1]);
        return 1;
    }
    std::printf("cursor_change: %d frames at %d Hz\n", frames, rate);
    return 0;
}
