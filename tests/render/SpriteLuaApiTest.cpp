/*
 * Runs short Lua chunks against the sprite, animation and clipper bindings and compares what a
 * script sees with what the C++ objects should hold. The fixture gives each test its own Lua state
 * and resource cache, and one white strip image on disk. A chunk leaves its results in Lua
 * globals, which the test then reads back through small helpers that keep the Lua stack balanced.
 * Animations are created inside an autorelease pool, and one test checks what is still alive after
 * that pool has gone.
 */
#include "render/SpriteLuaApi.h"
#include "render/Animation.h"
#include "render/RenderClipper.h"
#include "render/RenderClipperLuaApi.h"
#include "render/ResourceCache.h"
#include "tests/support/RenderTestSupport.h"

#include "foundation/LuaApi.h"

extern "C"
{
#include <lauxlib.h>
#include <lualib.h>
}

namespace
{

class SpriteScripts : public rendertest::DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal assertion in the base only returns from the base's own function, so this set-up
        // has to stop itself. L then stays null, and TearDown still runs, which is why it tests L.
        if (HasFatalFailure())
            return;
        // 128x32 pixels make a row of four 32x32 frames, the layout that the scripts ask for.
        folder.Write("d/strip.png", rendertest::SolidPng(128, 32, 0xFFFFFFFF));
        cache.reset(new pr::ResourceCache());
        L = luaL_newstate();
        luaL_openlibs(L);
        // luabind has to be opened on a state before classes are registered in it.
        luabind::open(L);
        RegisterSpriteLuaApi(L);
        RegisterRenderClipperLuaApi(L);
    }
    void TearDown() override
    {
        // Closing the state finalises the values that scripts still hold, so it happens while the
        // cache exists.
        if (L)
            lua_close(L);
        cache.reset();
    }

    // Runs a chunk; its error text, or "" on success.
    std::string Run(const std::string& code)
    {
        // On failure the chunk leaves its error value on the stack; it is copied and popped below,
        // so a failed run leaves the stack as it was.
        if (luaL_dostring(L, code.c_str()) == 0)
            return "";
        // lua_tostring gives null for an error value that is neither string nor number; "?" keeps
        // such a failure distinct from the empty text that means success.
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return error;
    }
    double Number(const char* global)
    {
        lua_getglobal(L, global);
        // A global that is nil or not numeric reads as 0 here.
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string String(const char* global)
    {
        lua_getglobal(L, global);
        // The text is copied before the pop, because Lua guarantees its pointer only while the
        // value is on the stack.
        const std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return v;
    }

    std::unique_ptr<pr::ResourceCache> cache;
    lua_State* L = nullptr;
};

TEST_F(SpriteScripts, ColourReadsAsANumberAndWritesAsHexText)
{
    ph::AutoreleasePool pool;
    // Text without hex digits ('zz') gives colour 0, and short text fills from the low end: '1'
    // reads back as 00000001.
    ASSERT_EQ(Run("a = CreateAnimation('d/strip', 0, 0, 32, 32, 4, 4)\n"
                  "a.color = '80FF0000'\n"
                  "n = a.color; s = a:GetColorStr(); g = a:GetColor()\n"
                  "a:SetColor('80ff00aa'); lower = a:GetColorStr()\n"
                  "a:SetColor('zz'); zero = a.color\n"
                  "a:SetColor('1'); one = a:GetColorStr()"),
              "");
    // 0x80FF0000 is 2147483648 + 16711680. It lies above the signed 32-bit range, so a signed
    // conversion on the way to Lua would turn it negative.
    EXPECT_EQ(Number("n"), 2164195328.0);
    EXPECT_EQ(Number("g"), 2164195328.0);
    EXPECT_EQ(String("s"), "80FF0000");
    EXPECT_EQ(String("lower"), "80FF00AA");
    EXPECT_EQ(Number("zero"), 0);
    EXPECT_EQ(String("one"), "00000001");
}

TEST_F(SpriteScripts, CreateAnimationGivesAStoppedStripAtFrameZero)
{
    ph::AutoreleasePool pool;
    ASSERT_EQ(
        Run("a = CreateAnimation('d/strip', 0, 0, 32, 32, 4, 4)\n"
            "frames, speed, frame, hot, playing = a.frames, a.speed, a.frame, a:GetHotX(), a:IsPlaying()\n"
            "w, h = a:GetWidth(), a:GetHeight()"),
        "");
    EXPECT_EQ(Number("frames"), 4);
    EXPECT_EQ(Number("speed"), 4);
    EXPECT_EQ(Number("frame"), 0);
    // The hot spot starts at the middle of a frame: 32 / 2 = 16.
    EXPECT_EQ(Number("hot"), 16);
    EXPECT_EQ(Number("w"), 32);
    lua_getglobal(L, "playing");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);

    // Frame numbers wrap over the four frames: 9 becomes 1 and -1 becomes 3. Setting the frame
    // count to 0 leaves one frame. The calls whose results go unread need only run without a
    // script error.
    ASSERT_EQ(Run("a.mode = 6; a:Play(); a.frame = 9; f9 = a:GetFrame(); a:SetFrame(-1); fm1 = a.frame\n"
                  "a:Rewind(true); last = a.frame; a:Stop(); stopped = a:IsPlaying(); a:Resume()\n"
                  "a.frames = 0; count = a:GetFrames(); a.speed = 0; a:SetSpeed(-3)\n"
                  "a:SetTextureRect(0, 0, 16, 16); a:SetHotSpot(1, 2); hy = a:GetHotY(); a:SetBlendMode(3)\n"
                  "a:generateAlphaTestCache(4); mode = a:GetMode()"),
              "");
    EXPECT_EQ(Number("f9"), 1);
    EXPECT_EQ(Number("fm1"), 3);
    EXPECT_EQ(Number("last"), 3);
    EXPECT_EQ(Number("count"), 1);
    EXPECT_EQ(Number("hy"), 2);
    EXPECT_EQ(Number("mode"), 6);
}

TEST_F(SpriteScripts, AnimationByNameIsAFunctionThatMakesDistinctObjects)
{
    ph::AutoreleasePool pool;
    // Made by name, the object covers the whole image, so its width is 128 and its hot spot 64,
    // and its frame reads -1 instead of 0. An unknown name still yields a usable object, of width
    // 1, and a log line.
    ASSERT_EQ(Run("a = Animation('d/strip'); b = CreateAnimationByTextureName('d/strip')\n"
                  "same = rawequal(a, b); fa, fb = a.frame, b.frame; wa = a:GetWidth(); hx = a:GetHotX()\n"
                  "u = Animation('nowhere/none'); wu = u:GetWidth(); fu = u.frame; u:Play(); u.frame = 2"),
              "");
    lua_getglobal(L, "same");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(Number("fa"), -1);
    EXPECT_EQ(Number("fb"), -1);
    EXPECT_EQ(Number("wa"), 128);
    EXPECT_EQ(Number("hx"), 64);
    EXPECT_EQ(Number("wu"), 1);
    EXPECT_EQ(Number("fu"), -1);
    EXPECT_NE(log.Text().find("Texture not found: nowhere/none"), std::string::npos);
}

TEST_F(SpriteScripts, AnAnimationKeptOnlyInAVariableOutlivesThePool)
{
    {
        ph::AutoreleasePool pool;
        ASSERT_EQ(Run("kept = CreateAnimation('d/strip', 0, 0, 32, 32, 4, 4)"), "");
    }
    // With the pool gone, a full collection shows that the global variable alone keeps the
    // animation alive.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Run("kept:SetFrame(2); f = kept.frame"), "");
    EXPECT_EQ(Number("f"), 2);

    // Held by an engine object instead, it survives the script value too.
    pr::Animation* held = nullptr;
    {
        ph::AutoreleasePool pool;
        ASSERT_EQ(Run("other = CreateAnimation('d/strip', 0, 0, 32, 32, 4, 4)"), "");
        lua_getglobal(L, "other");
        held = luabind::object_cast<pr::Animation*>(luabind::object(luabind::from_stack(L, -1)));
        lua_pop(L, 1);
        // This reference stands in for an engine owner. Once the pool, the variable and the
        // collector have let go it is the only one left, hence the count of 1 below.
        held->Retain();
    }
    ASSERT_EQ(Run("other = nil"), "");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->GetFrames(), 4);
    held->Release();
}

// A control that carries a clipper as its second base, as GUI controls do.
struct ClippedControl : ph::RefCounter, pr::RenderClipper
{
    int own = 7;
};

TEST_F(SpriteScripts, RenderClipperIsReachedAsASecondBase)
{
    luabind::module(L)[luabind::class_<ClippedControl, luabind::bases<ph::RefCounter, pr::RenderClipper>>(
        "ClippedControl")];
    // The control lives on the C++ stack and is handed over as a plain pointer, so Lua must not
    // own it; the count is still 1 after the call.
    ClippedControl control;
    luabind::globals(L)["control"] = &control;
    ASSERT_EQ(Run("control:SetClippingRect(4, 5, 6, 7)"), "");
    EXPECT_TRUE(control.IsClipping());
    EXPECT_EQ(control.GetClipX(), 4);
    EXPECT_EQ(control.GetClipHeight(), 7);
    EXPECT_EQ(control.own, 7);
    EXPECT_EQ(control.GetRefCount(), 1);
}

TEST_F(SpriteScripts, WrongArgumentsAreScriptErrors)
{
    ph::AutoreleasePool pool;
    ASSERT_EQ(Run("a = CreateAnimation('d/strip', 0, 0, 32, 32, 4, 4)"), "");
    // Each bad call must come back as error text; the valid call at the end shows that the state
    // and the animation still work afterwards.
    EXPECT_NE(Run("a:SetFrame('x')"), "");
    EXPECT_NE(Run("a:SetColor(12)"), "");
    EXPECT_NE(Run("CreateAnimation()"), "");
    EXPECT_NE(Run("Animation(nil)"), "");
    EXPECT_EQ(Run("a:SetFrame(1); f = a.frame"), "");
    EXPECT_EQ(Number("f"), 1);
}

TEST_F(SpriteScripts, RenderClipperMethodsWorkOnEngineClippers)
{
    pr::RenderClipper a, b;
    luabind::globals(L)["a"] = &a;
    luabind::globals(L)["b"] = &b;
    // Resetting b turns its clipping off but leaves its numbers at 9. Assigning b to a copies
    // both, so a loses its own active rectangle.
    ASSERT_EQ(Run("a:SetClippingRect(1, 2, 3, 4); b:SetClippingRect(9, 9, 9, 9); b:ResetClippingRect()\n"
                  "a:AssignClippingRect(b)"),
              "");
    EXPECT_FALSE(a.IsClipping());
    EXPECT_EQ(a.GetClipX(), 9);
    EXPECT_NE(Run("a:AssignClippingRect(nil, 3)"), "");
}

} // namespace
