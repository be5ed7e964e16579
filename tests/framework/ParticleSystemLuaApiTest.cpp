/*
 * Runs Lua chunks against the particle system binding and checks the outcome on the C++ objects.
 * SetUp opens a script state, writes one record to disk and publishes its path, the sprite and the
 * scene root as globals. The chunks attach their systems to that root, where System() finds the
 * first one. Globals last from one Run to the next within a test, so later chunks go on using ps.
 */
#include "framework/particles/ParticleSystemLuaApi.h"

#include "foundation/LuaApi.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/GeometryLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "render/SpriteLuaApi.h"
#include "tests/framework/ParticleSystemTestSupport.h"
#include "tests/support/ScriptFixture.h"

#include <string>

namespace
{

class ParticleSystemLuaApiTest : public particletest::ParticleSystemFixture,
                                 public testing_support::ScriptState
{
protected:
    using ScriptState::Run;

    void SetUp() override
    {
        ParticleSystemFixture::SetUp();
        // luabind needs a base class registered before the classes derived from it, so the order
        // of this list matters.
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterGeometryLuaApi, RegisterSpriteLuaApi, RegisterParticleSystemLuaApi},
             EngineContext::logVerbosity);
        make_particles::Record still;
        still.rate = 60;
        // A life of 100 s outlasts the frames run here, so no particle dies and the count is
        // simply rate times time.
        still.lifeMin = still.lifeMax = 100;
        luabind::globals(L)["path"] = WriteRecord("still.particle", make_particles::Encode(still));
        luabind::globals(L)["anim"] = animation.get();
        luabind::globals(L)["root"] = root.get();
    }
    void TearDown() override
    {
        // Clears these globals and collects at once, while the fixture's objects still exist; the
        // base TearDown has to come after this.
        host->DoString("ps, anim, root = nil, nil, nil collectgarbage()");
        ParticleSystemFixture::TearDown();
    }

    // Looks only at the root's first child and gives null if that is not a particle system, so
    // callers assert on the result before using it.
    wf::ParticleSystem* System() const { return dynamic_cast<wf::ParticleSystem*>(root->GetChildAt(0)); }
};

TEST_F(ParticleSystemLuaApiTest, AScriptCreatesPlacesAndShapesASystem)
{
    // emptyWidth is taken before any rectangle is set. r then reads back as 1, 2, 100, 50, and
    // setting its size.x to 30 and passing it in again gives 1, 2, 30, 50. Stop precedes Fire so
    // that there is a pause for Fire to lift.
    ASSERT_TRUE(Run("ps = CreateParticleSystem(path, anim)\n"
                    "ps:AttachTo(root)\n"
                    "empty = ps:GetEmiterRect()\n"
                    "emptyWidth = empty:width()\n"
                    "ps:SetEmiterRect(1, 2, 100, 50, false)\n"
                    "r = ps:GetEmiterRect()\n"
                    "width, height, x = r:width(), r:height(), r:minX()\n"
                    "r.size.x = 30\n"
                    "ps:SetEmiterRect(r, true)\n"
                    "sprite = ps:GetParticleSprite()\n"
                    "ps:MoveTo(5, 6)\n"
                    "ps:Stop()\n"
                    "ps:Fire()"));
    // The pool of the script has ended: the tree holds the system.
    wf::ParticleSystem* system = System();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(luabind::object_cast<float>(luabind::globals(L)["emptyWidth"]), 0.0f);
    EXPECT_EQ(luabind::object_cast<float>(luabind::globals(L)["width"]), 100.0f);
    EXPECT_EQ(luabind::object_cast<float>(luabind::globals(L)["height"]), 50.0f);
    EXPECT_EQ(luabind::object_cast<float>(luabind::globals(L)["x"]), 1.0f);
    EXPECT_EQ(system->GetEmiterRect(), ph::Rect(1, 2, 30, 50)) << "the script's copy, changed, then set";
    EXPECT_TRUE(system->IsElliptic());
    EXPECT_EQ(luabind::object_cast<pr::Animation*>(luabind::globals(L)["sprite"]), animation.get());
    EXPECT_EQ(system->GetEngine().GetLocation(), ph::Vector<float>(5, 6));
    EXPECT_FALSE(system->IsPaused()) << "Fire unpauses";
    EXPECT_EQ(system->GetEngine().GetAge(), wf::ParticleEngine::kEndless);
    EXPECT_EQ(system->GetEngine().GetInfo().emission, 60);

    // Fired already: the first frame emits.
    Frame(0.5f);
    // 60 a second for 0.5 s makes 30 particles, one quad each.
    EXPECT_EQ(engine.quads.size(), 30u);
}

TEST_F(ParticleSystemLuaApiTest, BadArgumentsAreScriptErrorsOrRefusals)
{
    // No constructor: systems come from CreateParticleSystem only.
    EXPECT_FALSE(Run("bad = ParticleSystem()"));
    // Starts from a place other than the origin, so a refused move can be told from a reset to
    // zero.
    ASSERT_TRUE(Run("ps = CreateParticleSystem(path, anim) ps:AttachTo(root) ps:MoveTo(5, 6)"));
    wf::ParticleSystem* system = System();
    ASSERT_NE(system, nullptr);

    // Numbers beyond any float are refused with a log line, the state kept.
    EXPECT_TRUE(Run("ps:MoveTo(1e300, 0)"));
    EXPECT_EQ(system->GetEngine().GetLocation(), ph::Vector<float>(5, 6));
    EXPECT_EQ(ErrorLinesWith("MoveTo"), 1);
    EXPECT_TRUE(Run("ps:SetEmiterRect(0, 0, -1e300, 1, false)"));
    // No rectangle was set before the refused call, so the one kept is the default.
    EXPECT_EQ(system->GetEmiterRect(), ph::Rect());
    EXPECT_EQ(ErrorLinesWith("SetEmiterRect"), 1);
    // Missing arguments are errors of the calling script.
    EXPECT_FALSE(Run("ps:SetEmiterRect(0, 0, 10, 10)"));
    EXPECT_FALSE(Run("ps:MoveTo()"));

    // A name with no record, or no sprite: a system that draws nothing.
    ASSERT_TRUE(Run("ps = CreateParticleSystem('no such record', nil) ps:AttachTo(root)"));
    // Holds a reference of its own, so the system can still be examined after it has left the
    // tree.
    const ph::Pointer<wf::ParticleSystem> empty(
        luabind::object_cast<wf::ParticleSystem*>(luabind::globals(L)["ps"]));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty->GetParticleSprite(), nullptr);
    Frame(1);
    EXPECT_TRUE(InTree(empty.get()));
    // The first frame only starts the system; this second one finds it stopped with no particles
    // and takes it out.
    Frame(1);
    EXPECT_EQ(empty->GetEngine().GetParticleCount(), 0);
    EXPECT_FALSE(InTree(empty.get())) << "stopped and empty: gone";
}

} // namespace
