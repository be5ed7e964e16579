#pragma once
// Helpers of the control tests: an engine that records quads and clips and
// answers the input polls from a script of keys and characters, a sound that
// records its stops and plays, and an action that records its calls.
#include "foundation/AutoreleasePool.h"
#include "framework/media/AudioTrack.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/GeometryLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/ui/GUIControl.h"
#include "framework/ui/GUIControlLuaApi.h"
#include "render/RenderClipperLuaApi.h"
#include "render/SpriteLuaApi.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include "render/Font.h"
#include "render/ResourceCache.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace controltest
{

// The resource cache with its built-in font, on a device of the off-screen
// driver; what is drawn goes to whatever engine stand-in the test installed.
class SystemFontCache
{
public:
    // False when no device could be opened.
    bool Open()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver keeps allocations of its own until exit.
        __lsan_disable();
#endif
        if (!device.Open())
            return false;
        renderer = ph::Pointer<pr::DX8Renderer>(new pr::DX8Renderer(device.device), ph::Adopt);
        cache.reset(new pr::ResourceCache());
        font = cache->GetFont("SystemFont");
        return font->GetTexture() != nullptr;
    }
    ~SystemFontCache()
    {
        cache.reset();
        renderer = nullptr;
    }

    rendertest::TestDevice device;
    ph::Pointer<pr::DX8Renderer> renderer;
    std::unique_ptr<pr::ResourceCache> cache;
    pr::Font* font = nullptr;
};

class InputEngine : public rendertest::RecordingEngine
{
public:
    bool Input_KeyDown(int key) override
    {
        polledKeys.push_back(key);
        return keysDown.count(key) != 0;
    }
    int Input_GetChar() override
    {
        ++charPolls;
        return typed;
    }

    std::set<int> keysDown;
    std::vector<int> polledKeys;
    int typed = 0;
    int charPolls = 0;
};

// Records "stop" and "play" into a shared journal.
class FakeSound : public wf::AudioTrack
{
public:
    FakeSound(const std::string& name, std::vector<std::string>* journal)
        : wf::AudioTrack(name), m_journal(journal)
    {
    }
    void Play() override { m_journal->push_back(m_name + " play"); }
    bool IsPlaying() override { return false; }
    void Pause() override {}
    void Stop() override { m_journal->push_back(m_name + " stop"); }
    void Update(float, float) override {}
    float GetPosition() override { return 0; }

private:
    std::vector<std::string>* m_journal;
};

// Writes "action" into the journal, then runs the optional extra step.
class RecordingAction : public wf::GUIControl::Action
{
public:
    RecordingAction(std::vector<std::string>* journal, const std::string& word = "action")
        : m_journal(journal), m_word(word)
    {
    }
    void Invoke(wf::GUIControl* control) override
    {
        m_journal->push_back(m_word);
        lastControl = control;
        if (then)
            then(control);
    }

    wf::GUIControl* lastControl = nullptr;
    std::function<void(wf::GUIControl*)> then;

private:
    std::vector<std::string>* m_journal;
    std::string m_word;
};

inline std::string Join(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

// The script host with the control classes and everything below them.
class ScriptTest : public ::testing::Test, public testing_support::ScriptState
{
protected:
    void SetUp() override
    {
        Open({RegisterObjectLuaApi, RegisterCompositeObjectLuaApi, RegisterElementLuaApi,
              RegisterSpriteLuaApi, RegisterGeometryLuaApi, RegisterRenderClipperLuaApi,
              RegisterGUIControlLuaApi, RegisterProgressBarLuaApi, RegisterSliderLuaApi,
              RegisterTextFieldLuaApi, RegisterListViewLuaApi, RegisterButtonLuaApi},
             2);
    }
    void TearDown() override { host->DoString("collectgarbage()"); }

    // Runs the text; a failure reports the script's message.
    bool Run(const std::string& text)
    {
        if (luaL_loadstring(L, text.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
            return true;
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return false;
    }
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : log.Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    testing_support::TestLog log;
    InputEngine engine;
    ph::AutoreleasePool pool;
};

} // namespace controltest
