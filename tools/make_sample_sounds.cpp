// Generator of the sample game's sounds, voice lines and music: everything is
// synthesised (sine partials, noise, simple envelopes and vowel-like formant
// filters) and written as mono Ogg Vorbis through libsndfile.
//
// Run by hand through tools/make_sample_game.sh; the outputs are committed.
//   make_sample_sounds DATA_FOLDER
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Builds each sound in memory as one mono float buffer, then encodes it to its own file. The flow
// in main repeats for each sound: Silence fixes the length, Tone, Thump and Voice add layers to
// that buffer, and Write stores the result; Music makes its own buffer and returns it. Layers are
// summed, so their order does not matter, but the buffer must have its full length first because
// no layer extends it. Nothing is random between runs, since the noise starts from a fixed state.
const int kRate = 22050;
const double kPi = 3.14159265358979323846;

typedef std::vector<float> Samples;

// The sample count is truncated: 0.15 s gives 3307 samples, not 3307.5. This length is the hard
// limit for whatever is mixed in later.
Samples Silence(double seconds)
{
    return Samples(static_cast<size_t>(seconds * kRate), 0.0f);
}

// Adds a tone of a few partials with an attack and an exponential decay.
void Tone(Samples& out, double start, double length, double frequency, double gain, double decay = 3.0,
          int partials = 3)
{
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && from + i < out.size(); ++i)
    {
        // Time runs from the note's own start, not the buffer's, so envelope and phase are the
        // same wherever the note is placed.
        const double t = static_cast<double>(i) / kRate;
        // Three factors: a 10 ms rise, the decay, and a 50 ms fade that reaches zero at the note's
        // end, so neither edge clicks. In a note of 0.05 s the fade spans the whole note. A note
        // cut off by the buffer's end loses its fade, so start + length should stay within the
        // buffer.
        const double envelope =
            std::fmin(1.0, t / 0.01) * std::exp(-t * decay) * std::fmin(1.0, (length - t) / 0.05);
        double v = 0;
        for (int p = 1; p <= partials; ++p)
            v += std::sin(2 * kPi * frequency * p * t) / (p * p);
        out[from + i] += static_cast<float>(gain * envelope * v);
    }
}

// A small deterministic generator; unsigned arithmetic wraps at 32 bits by definition, so the
// sequence is the same on every platform.
struct Noise
{
    uint32_t state = 1;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 0..16777215, which maps to -1 up to just below 1. The
        // first call gives about -0.527.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Low-passed noise with an envelope: a thump or a creak.
void Thump(Samples& out, double start, double length, double gain, double smoothing)
{
    // A fresh generator per call, so each thump starts on the same noise sequence.
    Noise noise;
    double y = 0;
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && from + i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // Moves y by a fraction of its distance to the new noise value: 0.05 follows slowly and
        // sounds dull, 0.7 keeps most of the hiss.
        y += (noise.Next() - y) * smoothing;
        out[from + i] += static_cast<float>(gain * y * std::exp(-t * 10.0) * std::fmin(1.0, t / 0.004));
    }
}

// A voiced buzz through two resonances, gliding between vowels: speech-like
// syllables without any words.
void Voice(Samples& out, double start, const std::vector<std::pair<double, double>>& vowels, double pitch,
           double gain)
{
    const double syllable = 0.22;
    double phase = 0, y1a = 0, y2a = 0, y1b = 0, y2b = 0;
    const size_t from = static_cast<size_t>(start * kRate);
    // One syllable per vowel, so seven vowels take 1.54 s. This bound also keeps k below a valid
    // index into vowels; an empty list adds nothing.
    const size_t count = static_cast<size_t>(syllable * vowels.size() * kRate);
    for (size_t i = 0; i < count && from + i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const size_t k = static_cast<size_t>(t / syllable);
        const double local = t - k * syllable;
        // The pitch wavers by 8 percent and sinks by a tenth of its base each second: from 140 Hz,
        // 14 Hz lower after one second.
        const double f0 = pitch * (1.0 + 0.08 * std::sin(2 * kPi * 1.3 * t) - 0.1 * t);
        // Phase is accumulated because f0 changes per sample; multiplying f0 by t instead would
        // bend the pitch wrongly.
        phase += f0 / kRate;
        const double source = 2.0 * (phase - std::floor(phase)) - 1.0;
        // A two-pole resonator. Its history is passed by reference so that the two resonances stay
        // separate; r must stay below 1 or the output would grow without end.
        auto resonate = [&](double in, double frequency, double& y1, double& y2)
        {
            const double r = 0.97, w = 2 * kPi * frequency / kRate;
            const double y = in + 2 * r * std::cos(w) * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            return y * (1 - r);
        };
        const double a = resonate(source, vowels[k].first, y1a, y2a);
        const double b = resonate(source, vowels[k].second, y1b, y2b);
        // Zero at both ends of a syllable, which hides the jump to the next vowel's frequencies.
        const double envelope = std::sin(kPi * local / syllable);
        out[from + i] += static_cast<float>(gain * envelope * (a + 0.6 * b));
    }
}

// A loop of soft chords: each bar a chord of three tones with a slow swell,
// ending where it began so that the loop joins without a click.
Samples Music(const std::vector<std::vector<double>>& chords, double bar, double gain)
{
    Samples out = Silence(bar * chords.size());
    for (size_t c = 0; c < chords.size(); ++c)
        for (size_t n = 0; n < chords[c].size(); ++n)
        {
            const double start = c * bar;
            const size_t from = static_cast<size_t>(start * kRate);
            const size_t count = static_cast<size_t>(bar * kRate);
            for (size_t i = 0; i < count && from + i < out.size(); ++i)
            {
                const double t = static_cast<double>(i) / kRate;
                const double swell = std::sin(kPi * t / bar);
                const double f = chords[c][n];
                const double v = std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * f * 2.001 * t);
                // Dividing by the chord's size keeps the level the same however many tones it has.
                out[from + i] += static_cast<float>(gain * swell * v / chords[c].size());
            }
            // A plucked note on each bar's root.
            Tone(out, start + 0.02, bar * 0.9, chords[c][0] * 2, gain * 0.5, 2.5);
        }
    return out;
}

// Returns false after reporting to stderr. Folders are not created, so the target folder must
// exist.
bool Write(const std::string& path, const Samples& samples)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        // There is no handle after a failed open, so the null argument asks the library for its
        // last open error.
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    double quality = 0.3;
    // Must come before the first write, as the encoder is set up then; the value is a double from
    // 0 to 1.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size());
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    // Closed before the count is checked, so the handle is released on both paths.
    sf_close(file);
    if (written != frames)
    {
        std::fprintf(stderr, "short write to %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(frames) / kRate);
    return true;
}

// Pitches in Hz. Other octaves come from doubling or halving: C4 * 2 is 523.26.
const double C4 = 261.63, D4 = 293.66, E4 = 329.63, F4 = 349.23, G4 = 392.00, A4 = 440.00, B3 = 246.94,
             A3 = 220.00, G3 = 196.00, F3 = 174.61, E3 = 164.81, D3 = 146.83;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string d = argv[1];
    bool ok = true;

    // Using &= without short-circuiting means a failed file does not stop the later ones; it only
    // makes the exit code 1.
    Samples hover = Silence(0.08);
    Tone(hover, 0, 0.08, 1200, 0.25, 30);
    ok &= Write(d + "/sound/ui/hover.ogg", hover);

    Samples click = Silence(0.15);
    Tone(click, 0, 0.15, 660, 0.4, 25);
    Tone(click, 0.03, 0.12, 990, 0.3, 25);
    ok &= Write(d + "/sound/ui/click.ogg", click);

    Samples pickup = Silence(0.6);
    // Each note starts 0.08 s later and is that much shorter, so all four end together at 0.6 s.
    const double arpeggio[4] = {C4 * 2, E4 * 2, G4 * 2, C4 * 4};
    for (int i = 0; i < 4; ++i)
        Tone(pickup, i * 0.08, 0.6 - i * 0.08, arpeggio[i], 0.3, 6);
    ok &= Write(d + "/sound/pickup.ogg", pickup);

    Samples door = Silence(0.7);
    Thump(door, 0, 0.7, 0.9, 0.05);
    Tone(door, 0.05, 0.5, 90, 0.3, 6, 2);
    ok &= Write(d + "/sound/door.ogg", door);

    Samples chest = Silence(0.9);
    Thump(chest, 0, 0.4, 0.6, 0.2);
    Tone(chest, 0.2, 0.7, G4 * 2, 0.25, 4);
    Tone(chest, 0.3, 0.6, C4 * 4, 0.25, 4);
    ok &= Write(d + "/sound/chest.ogg", chest);

    Samples locked = Silence(0.3);
    Thump(locked, 0, 0.15, 0.7, 0.3);
    Thump(locked, 0.12, 0.15, 0.7, 0.3);
    ok &= Write(d + "/sound/locked.ogg", locked);

    // The study's clock, played in a loop: a tick and a softer, lower tock.
    Samples clock = Silence(1.0);
    // Tick at 0 and tock at 0.5 in a buffer of exactly one second keep the beat even across the
    // loop point.
    Thump(clock, 0, 0.06, 0.3, 0.7);
    Tone(clock, 0, 0.05, 2400, 0.12, 60);
    Thump(clock, 0.5, 0.06, 0.22, 0.7);
    Tone(clock, 0.5, 0.05, 1800, 0.1, 60);
    ok &= Write(d + "/sound/clock.ogg", clock);

    // Each vowel is the pair of resonance frequencies in Hz that Voice takes.
    const std::pair<double, double> a{800, 1200}, e{500, 1800}, i{300, 2300}, o{500, 900}, u{320, 800};
    Samples painting = Silence(1.6);
    Voice(painting, 0.05, {a, o, e, i, a, u, o}, 140, 0.9);
    ok &= Write(d + "/voice/painting.ogg", painting);

    Samples chestVoice = Silence(1.4);
    Voice(chestVoice, 0.05, {o, a, e, o, i, a}, 150, 0.9);
    ok &= Write(d + "/voice/chest.ogg", chestVoice);

    ok &= Write(d + "/music/title.ogg",
                Music({{C4, E4, G4}, {A3, C4, E4}, {F3, A3, C4}, {G3, B3, D4}}, 2.0, 0.25));
    ok &= Write(d + "/music/hall.ogg",
                Music({{D3, F3, A3}, {B3 / 2 * 2, D4, F4}, {G3, B3, D4}, {A3, C4, E4}}, 2.2, 0.22));
    ok &= Write(d + "/music/study.ogg",
                Music({{E3, G3, B3}, {C4, E4, G4}, {A3, C4, E4}, {B3, D4, F4}}, 2.4, 0.22));

    // The logo's sound track: a rising chime over a low swell, five seconds.
    Samples logo = Silence(5.0);
    Tone(logo, 0.0, 5.0, C4 / 2, 0.3, 0.6, 2);
    // Starts run from 0.5 to 2.5 s and lengths shrink to match, so every chime note ends at 4.9 s,
    // inside the buffer.
    const double chime[5] = {C4 * 2, E4 * 2, G4 * 2, B3 * 4, C4 * 4};
    for (int n = 0; n < 5; ++n)
        Tone(logo, 0.5 + n * 0.5, 4.4 - n * 0.5, chime[n], 0.22, 1.5);
    ok &= Write(d + "/sound/logo.ogg", logo);
    return ok ? 0 : 1;
}
