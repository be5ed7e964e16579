#pragma once
// Fixture of the particle-system tests: records of the test's own in a fresh
// folder, the engine core seeded with a fixed value, an 8x8 sprite with its
// hot spot at its centre, and a root element whose frames are updated and
// drawn onto the recording engine.
#include "engine/ENG.h"
#include "foundation/AutoreleasePool.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/scene/Element.h"
#include "render/Animation.h"
#include "tests/support/RenderTestSupport.h"
#include "tools/make_particles.h"

#include <string>

namespace particletest
{

class ParticleSystemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        core = engCreate();
        ASSERT_NE(core, nullptr);
        core->Random_Seed(5);
        root->SetName("root");
    }
    void TearDown() override
    {
        if (core)
            core->Release();
    }

    std::string WriteRecord(const std::string& name, const std::string& bytes)
    {
        folder.Write(name, bytes);
        return folder.File(name);
    }

    // A system of the record, attached to the root.
    wf::ParticleSystem* Make(const make_particles::Record& record, const std::string& name = "test.particle")
    {
        return Attach(new wf::ParticleSystem(animation.get(),
                                             WriteRecord(name, make_particles::Encode(record)).c_str()));
    }

    wf::ParticleSystem* Attach(wf::ParticleSystem* created)
    {
        ph::Pointer<wf::ParticleSystem> system(created, ph::Adopt);
        root->Add(system.get());
        return system.get();
    }

    // One frame: the tree's update in a pool of its own, then its drawing. The
    // quads of the frame stay in engine.quads.
    void Frame(float dt)
    {
        {
            ph::AutoreleasePool framePool;
            root->Update(dt);
        }
        engine.quads.clear();
        root->Render(++stamp);
    }

    bool InTree(const wf::Object* node) const
    {
        for (size_t i = 0; i < root->GetChildCount(); ++i)
            if (root->GetChildAt(i) == node)
                return true;
        return false;
    }

    int ErrorLinesWith(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log.ErrorLines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    testing_support::TestLog log;
    rendertest::RecordingEngine engine;
    testing_support::TempFolder folder;
    ph::AutoreleasePool pool;
    ENG* core = nullptr;
    ph::Pointer<rendertest::FakeTexture> texture{new rendertest::FakeTexture(8, 8, 8, 8), ph::Adopt};
    ph::Pointer<pr::Animation> animation{new pr::Animation(1, 1, texture.get(), 0, 0, 8, 8), ph::Adopt};
    ph::Pointer<wf::Element> root{new wf::Element(), ph::Adopt};
    unsigned stamp = 0;
};

// The centre of a quad drawn about the sprite's centre hot spot.
inline ph::Vector<float> QuadCentre(const engQuad& q)
{
    return ph::Vector<float>((q.v[0].x + q.v[2].x) / 2, (q.v[0].y + q.v[2].y) / 2);
}

} // namespace particletest
