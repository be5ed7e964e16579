// Particle records as the game loads them: a resource read through the
// engine core into an emitter, which then runs for a few seconds of frames,
// moving, emitting and ageing its particles.
#include "engine/ENG.h"
#include "framework/ParticleSystemEngine.h"
#include "tests/fuzz/FuzzSupport.h"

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
    engine.LoadInfo(path.c_str());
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
