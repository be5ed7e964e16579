// Particle records as the game loads them: a resource read through the
// engine core into an emitter, which then runs for a few seconds of frames,
// moving, emitting and ageing its particles.
#include "engine/ENG.h"
#include "framework/ParticleSystemEngine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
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
    if (loaded)
    {
        for (float f : floats)
            fuzz::Check(std::isfinite(f), "a record loaded with a value that is not finite");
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
