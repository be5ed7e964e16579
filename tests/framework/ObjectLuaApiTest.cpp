/*
 * Runs Lua snippets against scene objects and checks the result from both sides, by asserts in the
 * script and by expectations in C++. The fixture puts a plain object, a composite and a subclass
 * with counters into the script globals o, c and p. A failed assert makes DoString return false,
 * which is how script checks reach the test. The C++ side owns the objects throughout, so the
 * reference counts also show whether a script value took ownership.
 */
#include "framework/scene/ObjectLuaApi.h"
#include "foundation/LuaApi.h"
#include "framework/scene/CompositeObject.h"
#include "framework/script/ScriptHost.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace
{

// A composite whose own insertion and pausing rules must win over the base's
// when scripts call them.
class Picky : public wf::CompositeObject
{
public:
    // Counts the call, then forwards it so that the child really joins the tree.
    void Insert(wf::Object* child, size_t index) override
    {
        ++inserts;
        wf::CompositeObject::Insert(child, index);
    }
    void Stop() override
    {
        ++stops;
        wf::CompositeObject::Stop();
    }
    int inserts = 0;
    int stops = 0;
};

class ObjectLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi});
        luabind::globals(L)["o"] = leaf;
        // Picky is not registered with Lua, so it is handed over as its registered base; virtual
        // calls still reach the overrides.
        luabind::globals(L)["p"] = static_cast<wf::CompositeObject*>(picky);
        luabind::globals(L)["c"] = composite;
    }
    void TearDown() override
    {
        // Script values are plain references: collecting them frees nothing.
        const int count = leaf->GetRefCount();
        host->DoString("o, p, c = nil, nil, nil collectgarbage()");
        EXPECT_EQ(leaf->GetRefCount(), count);
        // These give up the creation references from the new expressions below; the script held
        // none to release.
        leaf->Release();
        picky->Release();
        composite->Release();
    }

    wf::Object* leaf = new wf::Object();
    Picky* picky = new Picky();
    wf::CompositeObject* composite = new wf::CompositeObject();
};

TEST_F(ObjectLuaApiTest, TostringIsObjectAndAStableAddress)
{
    // 'Object ' takes seven characters, so the address starts at the eighth. Upper-casing the
    // whole text must leave that part as it is, which requires capital hex digits.
    EXPECT_TRUE(
        host->DoString("assert(string.find(tostring(o), '^Object %x+$'))\n"
                       "assert(string.find(tostring(c), '^Object %x+$'))\n"
                       "assert(tostring(o) == tostring(o))\n"
                       "assert(tostring(o) ~= tostring(c))\n"
                       "assert(string.upper(tostring(o)) == 'OBJECT ' .. string.sub(tostring(o), 8))"));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%" PRIXPTR, reinterpret_cast<uintptr_t>(leaf));
    EXPECT_TRUE(host->DoString("text = tostring(o)"));
    const std::string text = luabind::object_cast<std::string>(luabind::globals(L)["text"]);
    // Comparing just the tail lets the script's text carry leading zeros, which PRIXPTR omits.
    EXPECT_EQ(text.substr(text.size() - std::string(expected).size()), expected);
}

TEST_F(ObjectLuaApiTest, PropertiesAndMethodsReachTheSameState)
{
    ASSERT_TRUE(host->DoString("o.name = 'door'\n"
                               "assert(o:GetName() == 'door')\n"
                               "o:SetName('gate')\n"
                               "assert(o.name == 'gate')\n"
                               "o.order = -3\n"
                               "o:Hide()\n"
                               "assert(o.visible == false and not o:IsVisible())\n"
                               "o.visible = true\n"
                               "o:Stop()\n"
                               "assert(o.paused and o:IsPaused())\n"
                               "o:Go()\n"
                               "o:SetPaused(true)\n"));
    EXPECT_EQ(leaf->GetName(), "gate");
    EXPECT_EQ(leaf->GetZ(), -3);
    EXPECT_TRUE(leaf->IsVisible());
    EXPECT_TRUE(leaf->IsPaused());
}

TEST_F(ObjectLuaApiTest, ScriptsBuildAndTakeApartTheTree)
{
    // The leaf joins a parent three times, through AttachTo, c:Add and p:Add, and leaves by
    // Remove, Detach and Destroy. Passing nil to AttachTo, Add or Remove changes nothing. Objects
    // are compared by their text, which contains the address.
    ASSERT_TRUE(host->DoString("assert(o:Parent() == nil)\n"
                               "o.name = 'leaf'\n"
                               "o:AttachTo(c)\n"
                               "assert(tostring(o:Parent()) == tostring(c))\n"
                               "assert(tostring(c:GetChildByName('leaf', false)) == tostring(o))\n"
                               "assert(c:GetChildByName('none', true) == nil)\n"
                               "o:Parent():Remove(o)\n"
                               "assert(o:Parent() == nil)\n"
                               "c:Add(o)\n"
                               "o:Detach()\n"
                               "o:AttachTo(nil)\n"
                               "c:Add(nil)\n"
                               "c:Remove(nil)\n"
                               "p:Add(o)\n"
                               "o:Destroy()\n"
                               "assert(o:Parent() == nil)\n"));
    EXPECT_EQ(leaf->Parent(), nullptr);
    // Destroy detaches and marks the leaf without freeing it, since the test still holds its
    // creation reference.
    EXPECT_TRUE(leaf->IsDead());
    // Add and Stop went through the subclass's own rules.
    EXPECT_EQ(picky->inserts, 1);
    EXPECT_TRUE(host->DoString("p:Stop()"));
    EXPECT_EQ(picky->stops, 1);
    // Parent references went to the pool; the script held none.
    EXPECT_EQ(leaf->GetRefCount(), 1 + static_cast<int>(pool.GetCount()));
}

TEST_F(ObjectLuaApiTest, WrongArgumentsAreScriptErrors)
{
    EXPECT_FALSE(host->DoString("c:Add(5)"));
    EXPECT_FALSE(host->DoString("o:AttachTo('c')"));
    EXPECT_FALSE(host->DoString("o.order = 'front'"));
    EXPECT_EQ(composite->GetChildCount(), 0u);
    // The rejected assignment left the order at its initial 0.
    EXPECT_TRUE(host->DoString("assert(o.order == 0)"));
}

} // namespace
