/*
 * Drives game objects and portals from Lua and checks the effect on the C++ objects. SetUp
 * registers the script classes, builds a scene of one root with an object and a portal below it,
 * and publishes the three as globals. Scripts act on them and leave their results in Lua globals,
 * which Global converts back for comparison. The fixture keeps its own references, so the objects
 * can still be examined after a script has taken them out of the tree.
 */
#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/script/ScriptHost.h"
#include "game/Event.h"
#include "game/GameObject.h"
#include "game/Portal.h"
#include "game/ScriptRegistrations.h"
#include "render/Animation.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Stands for the screen's listener, which is attached when the object is made.
class FirstListener : public EventListener
{
public:
    void Invoke(Event* event) override
    {
        // Assigns where the script listener appends, so each event starts the string afresh. Had a
        // script listener run earlier, its text would be wiped out here, and that is how the order
        // of the calls is proved.
        luabind::globals(wf::ScriptHost::Instance()->GetState())["order"] = std::string("screen ");
        types.push_back(event->GetType());
    }
    std::vector<std::string> types;
};

class GameObjectLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        // Base classes come ahead of the classes built on them: the dispatcher and the sprite
        // element, for instance, before the game object.
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterSpriteLuaApi, RegisterSpriteElementLuaApi, RegisterParticleSystemLuaApi,
              RegisterGeometryLuaApi, RegisterEventDispatcherLuaApi, RegisterEventLuaApi,
              RegisterGameObjectLuaApi, RegisterPortalLuaApi},
             2);
        // An untextured 20 by 10 frame gives the object its size, which the script later reads
        // back as "20x10".
        ph::Pointer<pr::Animation> frames(new pr::Animation(1, 1, nullptr, 0, 0, 20, 10), ph::Adopt);
        object->SetAnimation(frames.get());
        root->Add(object.get());
        root->Add(portal.get());
        root->UpdateTransform(1);
        object->UpdateTransform(1);
        // Scripts get raw pointers; ownership stays with the fixture and the tree.
        luabind::globals(L)["obj"] = object.get();
        luabind::globals(L)["portal"] = portal.get();
        luabind::globals(L)["root"] = root.get();
    }

    template <class T> T Global(const char* name)
    {
        // object_cast throws on a value that does not convert, so a number or string that the
        // script did not set fails the test instead of comparing as a default.
        return luabind::object_cast<T>(luabind::globals(L)[name]);
    }

    ph::Pointer<wf::Element> root{new wf::Element(), ph::Adopt};
    ph::Pointer<GameObject> object{new GameObject("door"), ph::Adopt};
    ph::Pointer<Portal> portal{new Portal("gate"), ph::Adopt};
};

TEST_F(GameObjectLuaApiTest, ScriptListenersRunAfterTheScreensWithTheEventAndFailSilently)
{
    ph::Pointer<FirstListener> screen(new FirstListener(), ph::Adopt);
    object->addEventListener("InputEvent.Mouse.LeftDown", screen.get());
    // "broken" is registered ahead of "onDown" on purpose of the check below: the latter must
    // still run after the former has raised its error. "missing" names a method the table does not
    // have.
    ASSERT_TRUE(
        Run("listener = {}\n"
            "function listener:onDown(e) order = order .. e:GetType() .. ' ' .. tostring(e.stopped) end\n"
            "function listener:broken(e) error('broken listener') end\n"
            "obj:AddListener('InputEvent.Mouse.LeftDown', 'broken', listener)\n"
            "obj:AddListener('InputEvent.Mouse.LeftDown', 'onDown', listener)\n"
            "obj:AddListener('InputEvent.Mouse.LeftDown', 'missing', listener)"));
    {
        ph::AutoreleasePool input;
        EXPECT_TRUE(object->HandleLeftMouseDown(nullptr));
    }
    // "screen " from the C++ listener, then the type, a space and the stop flag from onDown.
    EXPECT_EQ(Global<std::string>("order"), "screen InputEvent.Mouse.LeftDown false");
    EXPECT_EQ(screen->types.size(), 1u);
    // Counts the lines with this text and not the whole log, since the missing method logs an
    // error too.
    size_t broken = 0;
    for (const std::string& line : log.ErrorLines())
        broken += line.find("broken listener") != std::string::npos;
    EXPECT_EQ(broken, 1u);

    // Taken out by its script object: the first of them goes, the others stay.
    object->RemoveListener("InputEvent.Mouse.LeftDown", luabind::globals(L)["listener"]);
    // Both script listeners share one table, so the first call takes out "broken" and this one
    // "onDown". The C++ listener and "missing" remain.
    object->RemoveListener("InputEvent.Mouse.LeftDown", luabind::globals(L)["listener"]);
    // Nothing is registered for this type, so the call must do nothing and leave the other type's
    // list alone.
    object->RemoveListener("InputEvent.Mouse.LeftUp", luabind::globals(L)["listener"]);
    const size_t errors = log.ErrorLines().size();
    {
        ph::AutoreleasePool input;
        object->HandleLeftMouseDown(nullptr);
    }
    // Neither removed listener ran: the string is just what the C++ listener assigned.
    EXPECT_EQ(Global<std::string>("order"), "screen ");
    EXPECT_EQ(screen->types.size(), 2u);
    // The last listener calls a method the object lacks: logged by the host.
    EXPECT_EQ(log.ErrorLines().size(), errors + 1);
}

TEST_F(GameObjectLuaApiTest, ScriptsAddAndFindParticleSystemsAndReadTheBounds)
{
    ASSERT_TRUE(Run("first = obj:AddParticleSystem('no such record', 'no such texture', false)\n"
                    "second = obj:AddParticleSystem('no such record', nil, true)\n"
                    "found = obj:GetParticleSystemByIndex(1) == second\n"
                    "outside = {obj:GetParticleSystemByIndex(2), obj:GetParticleSystemByIndex(-1),\n"
                    "           obj:GetParticleSystemByIndex(0.5), obj:GetParticleSystemByIndex(0/0)}\n"
                    "n = #outside\n"
                    "local b = obj:GetBounds(); bounds = b:width() .. 'x' .. b:height()"))
        << testing::PrintToString(log.ErrorLines());
    // A record name that is not found does not stop a system from being added.
    EXPECT_EQ(object->GetParticleSystemCount(), 2u);
    // The first system was given a texture name, though an unknown one, and has a sprite; the
    // second was given nil and has none.
    EXPECT_NE(object->GetParticleSystemByIndex(0)->GetParticleSprite(), nullptr);
    EXPECT_EQ(object->GetParticleSystemByIndex(1)->GetParticleSprite(), nullptr);
    // The third argument, true for this system, makes its emitter elliptic.
    EXPECT_TRUE(object->GetParticleSystemByIndex(1)->IsElliptic());
    EXPECT_EQ(Global<int>("n"), 0);
    EXPECT_EQ(Global<std::string>("bounds"), "20x10");
}

TEST_F(GameObjectLuaApiTest, ScriptsMoveAndReplaceObjectsAndTheirDestroyOnlyLeavesTheTree)
{
    // AttachJumpTo rewrites the position relative to the new parent: (30, 30) under a holder at
    // (10, 20) becomes (20, 10). The portal is used again after ReplaceBy has taken it out of the
    // tree, which works because the fixture still holds it.
    ASSERT_TRUE(Run("holder = CreateSprite(); root:Add(holder); holder:SetXY(10, 20)\n"
                    "obj:SetXY(30, 30); obj:AttachJumpTo(holder)\n"
                    "x, y = obj:GetX(), obj:GetY()\n"
                    "obj:SetCursorName('hand')\n"
                    "local stand = CreateSprite(); portal:ReplaceBy(stand); stand:SetName('stand')\n"
                    "destination = portal:GetDestination()\n"
                    "portal:SetCursorName('hand')\n"
                    "obj:Destroy()"))
        << testing::PrintToString(log.ErrorLines());
    EXPECT_FLOAT_EQ(Global<float>("x"), 20);
    EXPECT_FLOAT_EQ(Global<float>("y"), 10);
    EXPECT_EQ(object->GetCursorName(), "hand");
    EXPECT_EQ(portal->GetCursorName(), "hand");
    EXPECT_EQ(portal->Parent(), nullptr);
    // The local script value is out of scope by now; the tree still has the replacement, under the
    // name it was given after the swap.
    EXPECT_NE(root->GetChildByName("stand", false), nullptr);
    EXPECT_EQ(luabind::type(luabind::globals(L)["destination"]), LUA_TNIL);
    // The scene node's Destroy: dead and out of its parent, no owner asked.
    EXPECT_TRUE(object->IsDead());
    EXPECT_EQ(object->Parent(), nullptr);
}

} // namespace
