#pragma once
// A 440 Hz sine tone written as a 16-bit PCM WAV file, for tests that load and
// play sound.
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace testing_support
{

// False when the file cannot be written whole.
inline bool WriteTone(const std::string& path, double seconds, int rate = 22050, int channels = 1)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int frames = static_cast<int>(seconds * rate);
    std::vector<short> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<short>(8000 * std::sin(2.0 * M_PI * 440.0 * f / rate)));
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const bool whole = sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && whole;
}

} // namespace testing_support
