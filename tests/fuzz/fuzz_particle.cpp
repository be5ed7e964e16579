// Particle records as the game loads them: a resource read through the
// engine core into an emitter, which then runs for a few seconds of frames,
// moving, emitting and ageing its particles. A record loads exactly when it
// is long enough, with its values as stored (infinities and NaNs too).
#include "engine/ENG.h"
#include "framework/particles/ParticleSystemEngine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Every float of a record, in the record's order.
std::vector<float> Floats(const wf::ParticleInfo& i)
{
    return {i.lifetime,
            i.particleLifeMin,
            i.particleLifeMax,
            i.direction,
            i.spread,
            i.speedMin,
            i.speedMax,
            i.gravityMin,
            i.gravityMax,
            i.radialAccelMin,
            i.radialAccelMax,
            i.tangentialAccelMin,
            i.tangentialAccelMax,
            i.sizeStart,
            i.sizeEnd,
            i.sizeVar,
            i.spinStart,
            i.spinEnd,
            i.spinVar,
            i.colorStart.r,
            i.colorStart.g,
            i.colorStart.b,
            i.colorStart.a,
            i.colorEnd.r,
            i.colorEnd.g,
            i.colorEnd.b,
            i.colorEnd.a,
            i.colorVar,
            i.alphaVar};
}

float RawFloat(const uint8_t* p)
{
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ENG* core = []
    {
        fuzz::QuietLog();
        ENG* made = engCreate();
        made->Random_Seed(5);
        return made;
    }();
    (void)core;
    const std::string path = fuzz::Folder() + "fuzz.particle";
    if (!fuzz::WriteFile(path, data, size))
        fuzz::Fail("cannot write the record");
    wf::ParticleEngine engine;
    const bool loaded = engine.LoadInfo(path.c_str());
    const wf::ParticleInfo& info = engine.GetInfo();
    const std::vector<float> floats = Floats(info);

    // A stored record is its first 128 bytes, every value taken as it stands;
    // only a short record is refused.
    std::vector<float> stored;
    for (size_t at = 8; at + 4 <= std::min<size_t>(size, wf::particle_record::kSize); at += 4)
        if (at != wf::particle_record::kRelative)
            stored.push_back(RawFloat(data + at));
    const bool usable = size >= wf::particle_record::kSize;
    fuzz::Check(loaded == usable,
                loaded ? "a record loaded that should be refused" : "a usable record was refused");
    if (loaded)
    {
        int32_t rate = 0;
        std::memcpy(&rate, data + wf::particle_record::kEmission, 4);
        fuzz::Check(info.emission == rate && info.relative == (data[wf::particle_record::kRelative] != 0) &&
                        std::memcmp(floats.data(), stored.data(), floats.size() * sizeof(float)) == 0,
                    "a record's values are not taken as stored");
    }
    else
    {
        const wf::ParticleInfo empty = wf::EmptyParticleInfo();
        const std::vector<float> none = Floats(empty);
        fuzz::Check(info.emission == empty.emission && info.relative == empty.relative &&
                        std::memcmp(floats.data(), none.data(), floats.size() * sizeof(float)) == 0,
                    "a refused record left values behind");
    }
    engine.Start();
    for (int frame = 0; frame < 60; ++frame)
    {
        engine.Update(1.0f / 30);
        if (frame % 20 == 10)
            engine.MoveTo(static_cast<float>(frame), 5.0f, frame % 40 == 10);
        fuzz::Check(engine.GetParticleCount() >= 0 &&
                        engine.GetParticleCount() <= wf::ParticleEngine::kMaxParticles,
                    "more particles than slots");
    }
    return 0;
}
