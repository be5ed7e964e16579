// The application on a detached window and the recording device, started in
// a working folder of its own: start-up and shutdown, the order of a frame and
// its pools, hover, clicks down the responder chain, the first responder, drag
// capture, full screen, the cursor modes and the script functions. Probes note
// what reaches them, and the end of each step's autorelease pool.
#include "framework/shell/Application.h"

#include "foundation/FileSystem.h"
#include "framework/media/AudioManager.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "framework/shell/ApplicationLuaApi.h"
#include "framework/ui/Console.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/GUIControl.h"
#include "render/RenderContext.h"
#include "render/ResourceCache.h"

#include "platform/d3d8/D3D8Recording.h"
#include "platform/win32/Win32Messages.h"
#include "tests/support/EngineTestSupport.h"
#include "tests/support/FrameStage.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"
#include "tests/support/ToneFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace app_test
{

// An ordered journal shared by probes, marks and recorders. Most tests compare the whole vector,
// so an extra call, a missing one or a swapped pair fails just as a wrong name does.
typedef std::vector<std::string> Notes;

// Notes its own end: autoreleased beside each note, it shows which pool
// ended after which step.
class PoolMark : public ph::RefCounter
{
public:
    // Keeps a plain pointer to the notes, so the vector must outlive every pool that holds a mark.
    // The fixture's notes do, because the application is deleted in TearDown, before the fixture's
    // members go.
    PoolMark(Notes* notes, const std::string& tag) : m_notes(notes), m_tag(tag) {}
    ~PoolMark() override { m_notes->push_back("freed " + m_tag); }

private:
    Notes* m_notes;
    std::string m_tag;
};

// An element hit in a fixed rectangle of logical units, noting each handler,
// its update and its drawing.
class Probe : public wf::Element
{
public:
    // The rectangle stays public so that a test can move the probe while the loop runs. The notes
    // are borrowed, not owned.
    Probe(Notes* notes, const std::string& name, float x, float y, float w, float h)
        : left(x), top(y), width(w), height(h), m_notes(notes), m_name(name)
    {
    }

    bool HitTest(ph::Vector<float> p) override
    {
        // Half-open on both axes: with left 0 and width 100, x = 0 is a hit and x = 100 is not, so
        // two probes placed side by side do not both claim the shared edge.
        return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height;
    }
    bool Update(float dt) override
    {
        // Off by default. Otherwise each frame would add update and render notes, and the tests
        // that compare only events would have to count frames.
        if (noteUpdates)
            Note("update");
        return Element::Update(dt);
    }
    void RenderSelf() override
    {
        if (noteUpdates)
            Note("render");
    }
    // The note is taken before the callback runs. A drag begun in the callback reports its first
    // point at once, so "slider left down" comes before "move 50,50" in the journal.
    bool HandleLeftMouseDown(wf::InputEvent*) override
    {
        Note("left down");
        if (onLeftDown)
            onLeftDown();
        return consumes;
    }
    // The comma operator runs Note first and then yields consumes as the answer. The one-line
    // handlers below work the same way.
    bool HandleLeftMouseUp(wf::InputEvent*) override { return Note("left up"), consumes; }
    bool HandleRightMouseDown(wf::InputEvent*) override { return Note("right down"), consumes; }
    bool HandleMouseMoved(wf::InputEvent*) override { return Note("moved"), consumes; }
    bool HandleMouseEntered(wf::InputEvent*) override { return Note("entered"), consumes; }
    bool HandleMouseExited(wf::InputEvent*) override { return Note("exited"), consumes; }
    bool HandleMouseWheel(wf::InputEvent*) override { return Note("wheel"), consumes; }
    bool HandleKeyDown(wf::InputEvent*) override { return Note("key down"), consumes; }

    // With markPools set, the mark is autoreleased right after its note, so "freed X" appears when
    // the pool in force during the handler ends. What lies between a note and its "freed" shares
    // that pool.
    void Note(const std::string& what)
    {
        const std::string tag = m_name + " " + what;
        m_notes->push_back(tag);
        if (markPools)
            (new PoolMark(m_notes, tag))->Autorelease();
    }

    // The answer of every noted handler: true ends the event here, false lets it go on to the next
    // responder.
    bool consumes = true;
    bool markPools = false;
    bool noteUpdates = false;
    std::function<void()> onLeftDown;
    float left, top, width, height;

private:
    Notes* m_notes;
    std::string m_name;
};

using Stage = testing_support::FrameStage;

// Keeps what the application would show or handle where a test can read it. Message boxes become
// entries of the form caption|text, and keys that reach the end of the chain are noted before the
// normal handling runs.
class TestApp : public wf::Application
{
public:
    void DisplayMessage(const ph::string& caption, const ph::string& text) override
    {
        messages.push_back(caption + "|" + text);
    }
    bool HandleKeyDown(wf::InputEvent* event) override
    {
        notes.push_back("application key down");
        return Application::HandleKeyDown(event);
    }
    // A stand-in for the game's screen stack: the screen between the first
    // responder and the application.
    void UpdateFirstResponder() override
    {
        // The base class makes its own choice first and the screen then replaces it. In the other
        // order the base choice would overwrite the screen. Linking the screen to the application
        // lets a key it does not consume travel on.
        Application::UpdateFirstResponder();
        if (screen)
        {
            m_firstResponder = screen;
            screen->SetNextResponder(this);
        }
    }

    std::vector<std::string> messages;
    Notes notes;
    // Borrowed, not counted: the probe placed here lives because the application's tree holds it.
    // While it is null, the base choice of first responder stands.
    wf::Responder* screen = nullptr;
};

// Gives each test a fresh application over a recording display driver, inside a scratch folder
// that is also the working folder. SetUp builds but does not start the application, so a test can
// change the adapter, screen size or environment before calling StartWindowed. The application is
// a plain pointer that TearDown deletes while the notes, adapter and folder still exist.
class ApplicationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        adapter.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1920, 1080, 60, D3DFMT_X8R8G8B8}};
        // The adapter is handed over by address and installed before the application exists, so
        // the device made during start-up comes from the recorder. Later changes to the adapter,
        // such as a failing device, still take effect.
        d3d8::RecordingDriver::Install(&adapter);
        folder = scratch.Path();
        char cwd[4096];
        // If the current folder cannot be read, the root is kept instead, so TearDown still has
        // somewhere to return to.
        previousFolder = getcwd(cwd, sizeof cwd) ? cwd : "/";
        // A fatal failure here skips the test body but not TearDown. The application is still null
        // then, and deleting null does nothing.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        app = new TestApp;
        app->SetUserDataPath(folder + "user/");
        std::filesystem::create_directories(folder + "user");
    }

    void TearDown() override
    {
        // A test that deletes the application itself must set the pointer to null, or it would be
        // deleted twice here.
        delete app;
        // Gives back engine references that a test left behind, so that the global engine does not
        // leak into the next test. The loop stops when the count reaches zero or the instance is
        // gone.
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
        // Comes after the engine is released, since the engine uses the driver, and before the
        // adapter member is destroyed, since the driver points to it. Leaving the scratch folder
        // comes before its removal for the same kind of reason.
        d3d8::RecordingDriver::Uninstall();
        if (chdir(previousFolder.c_str()) != 0)
            ADD_FAILURE() << "could not go back to " << previousFolder;
    }

    // The installed settings, in the working folder where start-up looks.
    void WriteIni(const std::string& text) { std::ofstream(folder + "app.ini") << text; }

    // A missing file reads as an empty string, so an expectation that looks for a setting fails in
    // the ordinary way.
    std::string UserIni() const
    {
        std::ifstream in(folder + "user/app.ini");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The settings must be on disk before Init, which reads them and copies them to the per-user
    // folder.
    bool StartWindowed()
    {
        WriteIni("[SYSTEM]\nWindowed=1\n");
        return app->Init();
    }

    // Only queues the message; it is handled when the loop next takes events. x goes into the low
    // word and y into the high word, in window pixels, so on a scaled window the application sees
    // other numbers. wParam is 0.
    void Post(UINT message, int x, int y)
    {
        PostMessageA(app->GetWindowHandle(), message, 0, MAKELPARAM(x, y));
    }

    // Adds a probe (the application holds it) and gives it back.
    Probe* AddProbe(const std::string& name, float x, float y, float w, float h, int z = 0)
    {
        // A new probe starts with the creator's reference. Add takes another and the Release below
        // drops the first, which leaves the tree as holder. The returned pointer is good only
        // while the probe stays in the tree, so a test that removes it takes a reference of its
        // own.
        Probe* probe = new Probe(&notes, name, x, y, w, h);
        probe->SetZ(z);
        app->Add(probe);
        probe->Release();
        return probe;
    }

    // Runs the application until the stage stops it.
    Stage* RunFrames(int stopAt)
    {
        // Nothing runs yet: the returned stage can still be given steps by frame number before Run
        // is called. Its z of 1000 puts it in front of the probes, and as updates go front to
        // back, its step comes before their updates in the same frame.
        Stage* stage = new Stage;
        stage->stopAt = stopAt;
        stage->SetZ(1000);
        app->Add(stage);
        stage->Release();
        return stage;
    }

    void Run() { app->Run(); }

    // Start-up points the log at the per-user folder, which is where it goes
    // when nothing was logged before.
    Notes LogLines() const
    {
        // The captured lines come first and those of the user's log file follow, so an index found
        // here reflects the order of writing across the moment when the log moved to the file.
        Notes lines = log.Lines();
        std::ifstream in(folder + "user/Log.log");
        std::string line;
        // The first 13 characters of a file line are dropped so that it compares like a captured
        // one. The length check is needed because substr throws when its start lies past the end
        // of a short line.
        while (std::getline(in, line))
            lines.push_back(line.size() > 13 ? line.substr(13) : line);
        return lines;
    }

    // Reads the file again on each call, so lines written since the last check are seen.
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The index of the first log line holding the text, or -1.
    int LogIndex(const std::string& text) const
    {
        const Notes lines = LogLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        // A missing line must not pass an order check by accident. Tests therefore check the first
        // index against 0 and then compare neighbours: with 2 for the first and -1 for a missing
        // second, 2 < -1 fails.
        return -1;
    }

    testing_support::TestLog log;
    engine_test::HeadlessWin32 headless;
    d3d8::RecordingAdapter adapter;
    testing_support::TempFolder scratch;
    std::string folder;
    std::string previousFolder;
    TestApp* app = nullptr;
    Notes notes;
};

} // namespace app_test

namespace
{

using namespace app_test;
using wf::Application;
using wf::InputEvent;
namespace IET = wf::InputEventType;

// Records each call of a drag callback with its point.
class PointRecorder : public wf::InvocationArg<ph::Vector<float>>
{
public:
    PointRecorder(Notes* notes, const std::string& name) : m_notes(notes), m_name(name) {}
    void Invoke(ph::Vector<float> p) override
    {
        // Coordinates are cut to whole numbers, so the journal reads "move 250,40" and needs no
        // float formatting.
        m_notes->push_back(m_name + " " + std::to_string(static_cast<int>(p.x)) + "," +
                           std::to_string(static_cast<int>(p.y)));
    }

private:
    Notes* m_notes;
    std::string m_name;
};

// Builds an event to hand straight to HandleRunLoopEvent, for tests that need one event without
// the message queue or a running loop.
InputEvent Event(int type, float x = 0, float y = 0, int key = 0)
{
    return InputEvent(ph::Vector<float>(x, y), 0, type, key, 0, 0);
}

// Gives the plain tests their suite name, while the fixture class itself also serves as the base
// of the script tests.
typedef ApplicationFixture ApplicationTest;

TEST_F(ApplicationTest, StartUpBuildsTheServicesAndEndsWithTheApplicationAsFirstResponder)
{
    EXPECT_EQ(Application::GetApplication(), app);
    EXPECT_EQ(app->GetFirstResponder(), nullptr) << "nothing takes keys before start-up";
    EXPECT_EQ(app->GetAppFlags(), 0x14u);
    // No audio driver works: the silent device is no sound card, the player
    // is told, and start-up goes on.
    testing_support::ScopedEnv noDriver("SDL_AUDIODRIVER", "no-such-driver");
    // The environment must already name the unusable driver here, because the audio is opened
    // during start-up. It is restored when the test's scope ends.
    ASSERT_TRUE(StartWindowed());

    ENG* eng = EngineContext::appEngine;
    ASSERT_NE(eng, nullptr);
    EXPECT_NE(app->GetWindowHandle(), nullptr);
    EXPECT_TRUE(eng->System_GetStateBool(ENG_WINDOWED)) << "the installed ini asked for a window";
    EXPECT_FALSE(eng->System_GetStateBool(ENG_USESOUND));
    EXPECT_EQ(eng->System_GetStateInt(ENG_FPS), ENG_FPS_VSYNC);
    // The engine is pointed at the user's copy of the settings, not at the installed file, so
    // later mode changes are written to the copy.
    EXPECT_STREQ(eng->System_GetStateString(ENG_INIFILE), (folder + "user/app.ini").c_str());
    EXPECT_NE(UserIni().find("Windowed=1"), std::string::npos) << "the settings were copied for the user";
    for (engFuncState f : {ENG_RENDERFUNC, ENG_FOCUSLOSTFUNC, ENG_FOCUSGAINFUNC, ENG_EXITFUNC})
        EXPECT_NE(eng->System_GetStateFunc(f), nullptr) << f;
    // The engine does not read the switch callbacks back; its fields hold them.
    EXPECT_NE(EngineContext::engineInstance->modeChangedFunc, nullptr);
    EXPECT_NE(EngineContext::engineInstance->modeChangingFunc, nullptr);
    EXPECT_NE(EngineContext::renderer, nullptr);
    EXPECT_NE(EngineContext::resourceCache, nullptr);
    ASSERT_NE(EngineContext::defaultRenderContext, nullptr);
    EXPECT_FLOAT_EQ(EngineContext::defaultRenderContext->GetScaleX(), 1);
    EXPECT_EQ(app->GetDesktopWidth(), 1920);
    EXPECT_FALSE(app->IsFullScreenForced());
    EXPECT_EQ(app->GetFirstResponder(), static_cast<wf::Responder*>(app));
    EXPECT_EQ(ph::LogFilePath(), folder + "user/Log.log");

    const int ok = LogIndex("system initialization successful.");
    const int audio = LogIndex("Audio device initialization failed.");
    const int message = LogIndex("Displaying system message Warning! : Sound card not detected.");
    const int done = LogIndex("Engine initialization complete.");
    // Each comparison needs the one before it: the first index must exist, and each later line
    // must come after its neighbour. Together they show that the sound failure is met after the
    // engine is up and does not stop start-up from completing.
    EXPECT_GE(ok, 0);
    EXPECT_LT(ok, audio);
    EXPECT_LT(audio, message);
    EXPECT_LT(message, done);
}

TEST_F(ApplicationTest, AStartUpWithoutDeviceFailsAndTheApplicationStillShutsDown)
{
    // Must be set before Init, where the device is created.
    adapter.createDeviceFails = true;
    EXPECT_FALSE(StartWindowed());
    EXPECT_TRUE(Logged("system initialization failed."));
    EXPECT_FALSE(Logged("Engine initialization complete."));
    // Deleted inside the test so that the globals can be checked afterwards. The count of 0 shows
    // that a failed start-up gives its engine reference back too.
    delete app;
    app = nullptr;
    EXPECT_EQ(Application::GetApplication(), nullptr);
    EXPECT_EQ(EngineContext::shell, nullptr);
    EXPECT_EQ(EngineContext::engineRefCount, 0);
}

TEST_F(ApplicationTest, ShutdownGivesBackEveryServiceAndTheEngine)
{
    ASSERT_TRUE(StartWindowed());
    bool destroyed = false;
    struct Child : wf::Object
    {
        bool* flag;
        ~Child() override { *flag = true; }
    };
    Child* child = new Child;
    child->flag = &destroyed;
    app->Add(child);
    // Leaves the tree with the only reference, so the flag turns true only if the application
    // really lets go of its children.
    child->Release();
    // Runs a chunk so that the script state is surely open. Without it, the closed state expected
    // after shutdown would prove little.
    ASSERT_TRUE(wf::ScriptHost::Instance()->DoString("x = 1"));

    delete app;
    app = nullptr;
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(wf::ScriptHost::Instance()->IsOpen());
    EXPECT_EQ(EngineContext::resourceCache, nullptr);
    EXPECT_EQ(EngineContext::defaultRenderContext, nullptr);
    EXPECT_EQ(EngineContext::application, nullptr);
    EXPECT_EQ(EngineContext::shell, nullptr);
    EXPECT_EQ(EngineContext::appEngine, nullptr);
    EXPECT_EQ(EngineContext::engineRefCount, 0) << "the engine shut down with its last reference";
    EXPECT_TRUE(Logged("Application: Application exiting."));
}

// One frame with a move and a click over a probe: the frame's hover and
// update, then the events, then the drawing, each step ending its own pool.
TEST_F(ApplicationTest, AFrameUpdatesThenRoutesItsEventsThenDrawsEachInItsOwnPool)
{
    ASSERT_TRUE(StartWindowed());
    Probe* a = AddProbe("A", 0, 0, 100, 100);
    a->markPools = true;
    a->noteUpdates = true;
    // Both messages wait in the queue until the first frame takes its events, which is after that
    // frame's update.
    Post(WM_MOUSEMOVE, 50, 50);
    Post(WM_LBUTTONDOWN, 50, 50);
    RunFrames(1);
    Run();

    // The exit asked in the first update ends the loop at the next frame,
    // before anything else happens in it.
    const Notes expected = {"A entered", "A update",      "freed A entered", "freed A update",
                            "A moved",   "freed A moved", "A left down",     "freed A left down",
                            "A render",  "freed A render"};
    // Read by pools: "freed A entered" comes only after "A update", so hover and update share one
    // pool. The move and the click each free their mark before the next note, so each event has
    // its own, and the drawing has another.
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(app->GetHoveredElement(), a);
    EXPECT_FLOAT_EQ(app->GetMouseX(), 50);
    EXPECT_FALSE(app->GetRunLoop()->IsRunning());
}

TEST_F(ApplicationTest, AClickGoesToTheHoveredElementAndOnDownItsChainUntilOneTakesIt)
{
    ASSERT_TRUE(StartWindowed());
    Probe* front = AddProbe("front", 0, 0, 100, 100, 5);
    Probe* behind = AddProbe("behind", 0, 0, 100, 100, 1);
    Probe* chained = AddProbe("chained", 500, 500, 10, 10);
    Probe* last = AddProbe("last", 500, 500, 10, 10);
    front->consumes = false;
    // The chained probes lie at 500,500, far from the mouse at 20,20, so they can be reached only
    // through the responder links and not by a hit test.
    front->SetNextResponder(chained);
    chained->SetNextResponder(last);
    Post(WM_MOUSEMOVE, 20, 20);
    Post(WM_LBUTTONDOWN, 20, 20);
    RunFrames(1);
    Run();

    // The front-most element under the mouse is the one hovered; the one
    // behind it hears nothing, and the chain stops at the first taker.
    const Notes expected = {"front entered", "front moved", "chained moved", "front left down",
                            "chained left down"};
    // The entry is noted by the front probe alone although it does not consume, so entries are not
    // passed along the chain as moves and clicks are. The last probe stays silent because the
    // chained one consumes.
    EXPECT_EQ(notes, expected);
    (void)behind;
}

TEST_F(ApplicationTest, HoverChangesGiveOneExitAndOneEntryAndNoMove)
{
    ASSERT_TRUE(StartWindowed());
    Probe* a = AddProbe("A", 0, 0, 100, 100);
    Probe* b = AddProbe("B", 300, 0, 100, 100, 1);
    Stage* stage = RunFrames(3);
    Post(WM_MOUSEMOVE, 50, 50);
    // The frame's hover finds A; in the update that follows B (in front)
    // comes under the mouse, and the frame's move event finds it there: that
    // event is the change alone. The next move is a move over B.
    stage->at[1] = [b]() { b->left = 0; };
    // Posted during the second update and handled later in that same frame. B is already the
    // hovered element by then, so the event counts as a plain move.
    stage->at[2] = [this]() { Post(WM_MOUSEMOVE, 60, 50); };
    Run();
    const Notes expected = {"A entered", "A exited", "B entered", "B moved"};
    EXPECT_EQ(notes, expected);
    (void)a;
}

// An element taken out of the tree under the mouse takes no more clicks, and
// the next frame's hit test gives it its exit, as to any element left.
TEST_F(ApplicationTest, AnElementTakenOutOfTheTreeGetsItsExitButNoMoreClicks)
{
    ASSERT_TRUE(StartWindowed());
    Probe* a = AddProbe("A", 0, 0, 100, 100);
    // A reference of the test's own keeps the probe alive after Destroy takes it out of the tree,
    // so that its exit can still be noted.
    ph::Pointer<Probe> keep(a);
    Stage* stage = RunFrames(4);
    Post(WM_MOUSEMOVE, 50, 50);
    stage->at[2] = [this, a]()
    {
        // The removal comes before the click is queued, so the click is handled with the probe out
        // of the tree although 50,50 still lies in its rectangle. Stopping at frame 4 leaves the
        // third frame to give the exit.
        a->Destroy();
        Post(WM_LBUTTONDOWN, 50, 50);
    };
    Run();
    const Notes expected = {"A entered", "A moved", "A exited"};
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(app->GetHoveredElement(), nullptr);
}

TEST_F(ApplicationTest, KeysGoToTheFirstResponderAndEndInTheApplication)
{
    ASSERT_TRUE(StartWindowed());
    // Covers the whole 800 by 600 window, so it is surely under the mouse. Its silence then shows
    // that keys do not follow the pointer.
    Probe* hovered = AddProbe("hovered", 0, 0, 800, 600);
    Post(WM_MOUSEMOVE, 50, 50);
    Post(WM_KEYDOWN, 0x41, 0);
    RunFrames(1);
    Run();
    // Without console or screen the application takes the key; the element
    // under the mouse does not hear it.
    EXPECT_EQ(app->notes, Notes{"application key down"});
    (void)hovered;

    // Lies outside the window, so it can hear a key only by being the first responder.
    Probe* screen = AddProbe("screen", 900, 900, 1, 1);
    screen->consumes = false;
    app->screen = screen;
    // Setting the field alone changes nothing; the choice of first responder is made in this call.
    app->UpdateFirstResponder();
    EXPECT_EQ(app->GetFirstResponder(), static_cast<wf::Responder*>(screen));
    InputEvent key = Event(IET::KeyDown, 0, 0, 0x41);
    app->HandleRunLoopEvent(app->GetRunLoop(), &key);
    EXPECT_EQ(notes.back(), "screen key down");
    // One note is from the key handled in the loop above, the other from this event after the
    // screen declined it.
    EXPECT_EQ(app->notes.size(), 2u) << "what the screen leaves goes on to the application";
}

TEST_F(ApplicationTest, TheConsoleIsAChildAndTakesKeysFirstOnlyWhileVisible)
{
    ASSERT_TRUE(StartWindowed());
    wf::Console* console = wf::Console::Instance();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->Parent(), static_cast<wf::Object*>(app));
    EXPECT_EQ(console->GetNextResponder(), static_cast<wf::Responder*>(app));
    EXPECT_EQ(app->GetFirstResponder(), static_cast<wf::Responder*>(app)) << "a hidden console takes no keys";
    console->SetVisible(true);
    // The choice is asked for again after each change of visibility, and the second round shows
    // that hiding the console gives the keys back to the application.
    app->UpdateFirstResponder();
    EXPECT_EQ(app->GetFirstResponder(), static_cast<wf::Responder*>(console));
    console->SetVisible(false);
    app->UpdateFirstResponder();
    EXPECT_EQ(app->GetFirstResponder(), static_cast<wf::Responder*>(app));
}

TEST_F(ApplicationTest, DragCaptureTakesEveryMouseEventUntilTheButtonIsReleased)
{
    ASSERT_TRUE(StartWindowed());
    Probe* slider = AddProbe("slider", 0, 0, 100, 100);
    bool started = false;
    PointRecorder* move = new PointRecorder(&notes, "move");
    PointRecorder* release = new PointRecorder(&notes, "release");
    slider->onLeftDown = [&]()
    {
        // The last click of the test lands on the slider again. Without this guard it would start
        // a second drag, and a further "move" note would follow the final "slider left down".
        if (started)
            return;
        started = true;
        // Reports the current point to the move callback straight away, which is where "move
        // 50,50" comes from although no further mouse message arrives in that frame.
        app->BeginMouseTracking(move, release, slider);
    };
    Stage* stage = RunFrames(5);
    Post(WM_MOUSEMOVE, 50, 50);
    Post(WM_LBUTTONDOWN, 50, 50);
    stage->at[1] = [this]()
    {
        // x = 250 is well outside the slider, whose right edge is at 100. The right button press
        // at the same point is swallowed by the drag: it adds neither a slider note nor a second
        // move.
        Post(WM_MOUSEMOVE, 250, 40);
        Post(WM_RBUTTONDOWN, 250, 40);
    };
    stage->at[2] = [this]() { Post(WM_MOUSEMOVE, 280, 45); };
    stage->at[3] = [this]() { Post(WM_LBUTTONUP, 280, 45); };
    stage->at[4] = [this]()
    {
        Post(WM_MOUSEMOVE, 10, 10);
        Post(WM_LBUTTONDOWN, 10, 10);
    };
    Run();
    move->Release();
    release->Release();

    // Outside the slider, with the right button too, only the drag hears the
    // mouse; the release ends it at the logical mouse position, and then the
    // slider, still hovered, hears the mouse again.
    const Notes expected = {"slider entered", "slider moved", "slider left down",
                            "move 50,50",     "move 250,40",  "move 280,45",
                            "release 280,45", "slider moved", "slider left down"};
    // The button release appears only as "release 280,45"; there is no "slider left up", because
    // the drag takes that event as well.
    EXPECT_EQ(notes, expected);
    EXPECT_FALSE(app->IsTrackingMouse());
}

TEST_F(ApplicationTest, ADragEndsWhenTheEngineNoLongerHoldsTheButtonAndKeepsItsOwnerAlive)
{
    ASSERT_TRUE(StartWindowed());
    bool ownerGone = false;
    struct Owner : ph::RefCounter
    {
        bool* gone;
        ~Owner() override { *gone = true; }
    };
    Owner* owner = new Owner;
    owner->gone = &ownerGone;
    PointRecorder* move = new PointRecorder(&notes, "move");
    PointRecorder* release = new PointRecorder(&notes, "release");
    // Calls move at once, at 0,0 since no mouse message has been handled. That is the first note
    // checked below.
    app->BeginMouseTracking(move, release, owner);
    // The test gives up all its references while the drag is running. The callbacks and their
    // owner then live only through the references that the tracking holds.
    owner->Release();
    move->Release();
    release->Release();
    EXPECT_FALSE(ownerGone) << "the owner of the callbacks lives while the drag does";

    // Ignored altogether: the first callbacks stay in place, and no new starting point is
    // reported.
    app->BeginMouseTracking(nullptr, nullptr);
    EXPECT_EQ(notes, Notes{"move 0,0"}) << "a second drag does not start while one runs";

    // Arrives while the engine does not report the button as held, so the drag ends instead of
    // moving. The release carries the application's own mouse position, 0,0, and not the event's
    // 5,5.
    InputEvent any = Event(IET::MouseMove, 5, 5);
    app->HandleRunLoopEvent(app->GetRunLoop(), &any);
    EXPECT_EQ(notes, (Notes{"move 0,0", "release 0,0"}));
    EXPECT_FALSE(app->IsTrackingMouse());
    EXPECT_TRUE(ownerGone);
}

TEST_F(ApplicationTest, AForcedFullScreenRefusesTheWindowAndKeepsTheSetting)
{
    // Set before start-up, which compares this size with the desktop. At 1920 by 1080 the window
    // would be as large as the desktop, so a window is refused whatever the settings ask.
    app->SetScreenSize(1920, 1080);
    ASSERT_TRUE(StartWindowed());
    EXPECT_TRUE(app->IsFullScreenForced());
    EXPECT_TRUE(app->IsFullScreen());
    EXPECT_TRUE(Logged("Forcing fullscreen mode."));
    EXPECT_TRUE(Logged("Displaying system message Warning! : Your screen resolution is not supported"));
    EXPECT_TRUE(app->messages.empty()) << "forcing shows the system box, not the overridable message";
    // The installed settings asked for a window, yet the user's copy now records the mode that was
    // really chosen.
    EXPECT_NE(UserIni().find("Windowed=0"), std::string::npos);

    app->SetFullScreen(false);
    EXPECT_TRUE(app->IsFullScreen());
    EXPECT_NE(UserIni().find("Windowed=0"), std::string::npos);
    ASSERT_EQ(app->messages.size(), 1u);
    EXPECT_EQ(app->messages[0], "Warning!|The game cannot be switched to windowed mode\nbecause your screen "
                                "resolution is not supported.");
    // The closing line is logged for a refused switch too, so "complete" in the log marks the end
    // of the attempt and not its success.
    const int trying = LogIndex("Trying switch fullscreen mode 0");
    const int refused = LogIndex("Cannot switch to windowed.");
    const int complete = LogIndex("Switch fullscreen mode complete 0");
    EXPECT_GE(trying, 0);
    EXPECT_LT(trying, refused);
    EXPECT_LT(refused, complete);

    // Alt+Enter asks first, and is refused the same way.
    EXPECT_FALSE(app->CanToggleWindowed());
    // The question itself shows the message, which makes a second entry beside the one from
    // SetFullScreen.
    EXPECT_EQ(app->messages.size(), 2u);
}

TEST_F(ApplicationTest, SwitchingModesWritesTheModeTheEngineIsIn)
{
    ASSERT_TRUE(StartWindowed());
    EXPECT_FALSE(app->IsFullScreen());
    EXPECT_TRUE(app->CanToggleWindowed());
    app->SetFullScreen(true);
    EXPECT_TRUE(app->IsFullScreen());
    // Checked after each direction, so that the user's settings follow both the switch to full
    // screen and the switch back.
    EXPECT_NE(UserIni().find("Windowed=0"), std::string::npos);
    app->SetFullScreen(false);
    EXPECT_FALSE(app->IsFullScreen());
    EXPECT_NE(UserIni().find("Windowed=1"), std::string::npos);
    EXPECT_TRUE(app->messages.empty());
}

TEST_F(ApplicationTest, AnAutohiddenCursorComesBackWithTheNextInputEvent)
{
    ASSERT_TRUE(StartWindowed());
    ENG* eng = EngineContext::appEngine;
    app->SetCursorDisplayMode(wf::CursorSystem);
    app->autohideCursor();
    EXPECT_EQ(app->GetCursorDisplayMode(), wf::CursorHidden);
    EXPECT_TRUE(eng->System_GetStateBool(ENG_HIDEMOUSE));
    EXPECT_TRUE(Logged("Autohiding cursor"));

    // A wheel event is enough to bring the cursor back; the mouse need not move.
    InputEvent wheel = Event(IET::MouseWheel);
    app->HandleRunLoopEvent(app->GetRunLoop(), &wheel);
    EXPECT_EQ(app->GetCursorDisplayMode(), wf::CursorSystem);
    EXPECT_FALSE(eng->System_GetStateBool(ENG_HIDEMOUSE));
    EXPECT_TRUE(Logged("restoring cursor"));

    // Already hidden by choice: nothing to hide, nothing to restore.
    app->SetCursorDisplayMode(wf::CursorHidden);
    app->autohideCursor();
    app->HandleRunLoopEvent(app->GetRunLoop(), &wheel);
    EXPECT_EQ(app->GetCursorDisplayMode(), wf::CursorHidden);
    const Notes lines = LogLines();
    // Counts over the whole log, so the single line found is from the first round. The event after
    // the second autohide restored nothing.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("restoring cursor") != std::string::npos; }),
              1);
}

TEST_F(ApplicationTest, CursorModesSetTheEngineCursorAndItsHiding)
{
    ASSERT_TRUE(StartWindowed());
    ENG* eng = EngineContext::appEngine;
    struct Case
    {
        wf::ECursorDisplayMode mode;
        bool hidesMouse;
    };
    // The software cursor is drawn by the frame itself, so the system pointer has to be hidden
    // with it, as in the hidden mode. The other three modes leave the pointer visible.
    const Case cases[] = {{wf::CursorSoftware, true},
                          {wf::CursorSystem, false},
                          {wf::CursorHidden, true},
                          {wf::CursorSystemWithBadge, false},
                          {wf::CursorSystemIcon, false}};
    for (const Case& c : cases)
    {
        app->SetCursorDisplayMode(c.mode);
        EXPECT_EQ(app->GetCursorDisplayMode(), c.mode);
        EXPECT_EQ(eng->System_GetStateBool(ENG_HIDEMOUSE), c.hidesMouse) << c.mode;
    }
    // A mode the engine does not know is kept and changes nothing.
    app->SetCursorDisplayMode(static_cast<wf::ECursorDisplayMode>(7));
    EXPECT_EQ(app->GetCursorDisplayMode(), 7);
    // The last case left hiding off, so false here means that the unknown mode left the engine's
    // state alone.
    EXPECT_FALSE(eng->System_GetStateBool(ENG_HIDEMOUSE));

    ph::Pointer<wf::Cursor> cursor(new wf::Cursor, ph::Adopt);
    app->SetCursor(cursor.get());
    EXPECT_EQ(app->GetCursor(), cursor.get());
    // One reference is the test's adopted one and the other is the application's. Setting null
    // later gives the second back.
    EXPECT_EQ(cursor->GetRefCount(), 2);
    app->SetCursor(cursor.get());
    EXPECT_EQ(cursor->GetRefCount(), 2) << "setting the same cursor again changes nothing";
    app->SetCursor(nullptr);
    EXPECT_EQ(cursor->GetRefCount(), 1);
}

TEST_F(ApplicationTest, ChildrenAreDrawnBackToFrontAfterAZChange)
{
    ASSERT_TRUE(StartWindowed());
    Probe* low = AddProbe("low", 0, 0, 1, 1, 1);
    Probe* high = AddProbe("high", 0, 0, 1, 1, 2);
    low->noteUpdates = high->noteUpdates = true;
    Stage* stage = RunFrames(2);
    // The stage is updated before both probes, yet the first pass still runs high before low: the
    // pass under way keeps the order it began with.
    stage->at[1] = [low]() { low->SetZ(3); };
    Run();
    // Updates go front to back, drawing back to front; the change of z in the
    // first update already orders that frame's drawing, and the next update.
    const Notes expected = {"high update", "low update",  "high render", "low render",
                            "low update",  "high update", "high render", "low render"};
    EXPECT_EQ(notes, expected);
    EXPECT_GT(d3d8::RecordingDriver::Device()->presents, 0);
}

TEST_F(ApplicationTest, FocusChangesFollowTheWindowAndRecheckTheDesktop)
{
    ASSERT_TRUE(StartWindowed());
    EXPECT_FALSE(app->OnFocusLost());
    EXPECT_EQ(app->GetAppFlags() & Application::FlagWindowActive, 0u);
    // Back with a desktop no larger than the window: full screen is forced.
    app->SetScreenSize(1920, 1080);
    EXPECT_FALSE(app->OnFocusGained());
    EXPECT_NE(app->GetAppFlags() & Application::FlagWindowActive, 0u);
    EXPECT_TRUE(app->IsFullScreenForced());
    EXPECT_TRUE(app->IsFullScreen());
}

TEST_F(ApplicationTest, LosingTheFocusPausesTheAudioAndRegainingItResumesIt)
{
    ASSERT_TRUE(StartWindowed());
    // The track names are relative, so the file system has to be based on the scratch folder
    // before they are added.
    ph::FileSystem::Instance()->SetBasePath(folder);
    // Three seconds of sound, so that the track is not simply finished when the test looks at it.
    ASSERT_TRUE(testing_support::WriteTone(folder + "theme.wav", 3.0));
    wf::AudioTrack* music = wf::AudioManager::Instance()->addMusic("theme", "theme.wav");
    // Uses the same file but is not played, so that resuming can be told apart from starting
    // everything.
    wf::AudioTrack* stopped = wf::AudioManager::Instance()->addSound("click", "theme.wav");
    ASSERT_TRUE(music && stopped);
    music->Play();
    ASSERT_TRUE(music->IsPlaying());
    app->OnFocusLost();
    EXPECT_FALSE(music->IsPlaying());
    app->OnFocusGained();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(stopped->IsPlaying()) << "only what played before goes on";
}

// The frame draws in the scaled transform, and the software cursor on top at
// the logical mouse position, only while a cursor is set, shown, the window
// active and the mouse over it.
TEST_F(ApplicationTest, TheFrameDrawsScaledAndTheCursorOnlyWhenItCanBeSeen)
{
    ASSERT_TRUE(StartWindowed());
    rendertest::RecordingEngine recorder;
    // The application took its engine reference before the recorder was
    // made: the recorder becomes that reference (counted alike).
    EngineContext::appEngine = &recorder;
    ph::Pointer<rendertest::FakeTexture> texture(new rendertest::FakeTexture(8, 8, 8, 8), ph::Adopt);
    ph::Pointer<pr::Animation> image(new pr::Animation(1, 1, texture.get(), 0, 0, 8, 8), ph::Adopt);
    ph::Pointer<wf::Cursor> cursor(new wf::Cursor(), ph::Adopt);
    cursor->SetAnimation(image.get());
    app->SetCursor(cursor.get());
    app->SetCursorDisplayMode(wf::CursorSoftware);
    // The mouse state is written straight into the engine's fields. UpdateMousePosition then
    // brings it into the application, so it must follow any change made here.
    ENG_Impl* eng = EngineContext::engineInstance;
    eng->mouseX = 40;
    eng->mouseY = 30;
    eng->mouseOver = true;
    app->UpdateMousePosition();
    // The cursor image is drawn about its centre.
    auto centre = [&](int axis)
    {
        // The midpoint of two opposite corners. It reads the first recorded quad, so a frame that
        // drew one must come before it.
        const engQuad& q = recorder.quads[0];
        return axis == 0 ? (q.v[0].x + q.v[2].x) / 2 : (q.v[0].y + q.v[2].y) / 2;
    };
    auto frame = [&]()
    {
        // Cleared before each frame, so the sizes and indexes below speak of that frame alone.
        recorder.quads.clear();
        recorder.transforms.clear();
        app->RenderFrame();
        return recorder.quads.size();
    };

    ASSERT_EQ(frame(), 1u);
    EXPECT_TRUE(recorder.transforms.empty()) << "an unscaled window sets no transform";
    EXPECT_EQ(centre(0), 40);
    EXPECT_EQ(centre(1), 30);

    app->SetScale(2, 2);
    // The logical position is worked out in this call, so it has to follow the new scale: the
    // engine's 40,30 divided by 2 gives 20,15, which the transform doubles back to 40,30 on the
    // window.
    app->UpdateMousePosition();
    ASSERT_EQ(frame(), 1u);
    EXPECT_EQ(centre(0), 20) << "the logical position, scaled by the engine";
    EXPECT_EQ(centre(1), 15);
    // One transform is set before anything is drawn, and one resets it afterwards. The quad counts
    // stored with them show that the cursor lies between the two.
    ASSERT_EQ(recorder.transforms.size(), 2u);
    EXPECT_EQ(recorder.transforms[0].quadsBefore, 0u);
    EXPECT_EQ(recorder.transforms[0].args, (std::array<float, 7>{0, 0, 0, 0, 0, 2, 2}));
    EXPECT_EQ(recorder.transforms[1].quadsBefore, 1u) << "reset after the cursor";
    EXPECT_EQ(recorder.transforms[1].args, (std::array<float, 7>{}));

    const struct
    {
        const char* what;
        std::function<void()> take, giveBack;
    } conditions[] = {
        {"no cursor", [&] { app->SetCursor(nullptr); }, [&] { app->SetCursor(cursor.get()); }},
        {"hidden", [&] { app->SetCursorVisible(false); }, [&] { app->SetCursorVisible(true); }},
        {"inactive", [&] { app->OnFocusLost(); }, [&] { app->OnFocusGained(); }},
        {"mouse away", [&] { eng->mouseOver = false; }, [&] { eng->mouseOver = true; }},
    };
    // Takes away one condition at a time and restores it, then checks that the cursor is back, so
    // a failure belongs to the named condition. The two transforms remain without the cursor,
    // because scaling covers the whole frame.
    for (const auto& c : conditions)
    {
        c.take();
        EXPECT_EQ(frame(), 0u) << c.what;
        EXPECT_EQ(recorder.transforms.size(), 2u) << c.what;
        c.giveBack();
        EXPECT_EQ(frame(), 1u) << c.what;
    }
}

TEST_F(ApplicationTest, TheGuiControlsReachTheApplicationThroughTheirHost)
{
    ASSERT_TRUE(StartWindowed());
    wf::ControlHost* host = wf::ControlHost::Get();
    ASSERT_NE(host, nullptr);
    Post(WM_MOUSEMOVE, 30, 40);
    RunFrames(1);
    Run();
    EXPECT_FLOAT_EQ(host->GetMousePosition().x, 30);
    EXPECT_FLOAT_EQ(host->GetMousePosition().y, 40);
    ph::Pointer<PointRecorder> move(new PointRecorder(&notes, "move"), ph::Adopt);
    // No release callback is given, which the tracking accepts. The drag is still running when the
    // application is deleted below.
    host->BeginMouseTracking(move.get(), nullptr);
    EXPECT_TRUE(app->IsTrackingMouse());
    EXPECT_EQ(notes.back(), "move 30,40");
    delete app;
    app = nullptr;
    EXPECT_EQ(wf::ControlHost::Get(), nullptr);
}

TEST_F(ApplicationTest, OnAScaledWindowTheMouseIsInLogicalUnits)
{
    ASSERT_TRUE(StartWindowed());
    app->SetScale(2, 2);
    // The render context has a scale of its own, set to the same value so that drawing and mouse
    // agree.
    EngineContext::defaultRenderContext->SetScale(2, 2);
    // Covers 40 to 60 across and 20 to 40 down. The message at 100,60 becomes 50,30, which is
    // inside; taken unscaled it would miss.
    Probe* probe = AddProbe("probe", 40, 20, 20, 20);
    Post(WM_MOUSEMOVE, 100, 60);
    RunFrames(1);
    Run();
    EXPECT_FLOAT_EQ(Application::GetMousePosition().x, 50);
    EXPECT_FLOAT_EQ(Application::GetMousePosition().y, 30);
    EXPECT_EQ(app->GetHoveredElement(), probe) << "the hit test works in logical units";
}

TEST_F(ApplicationTest, AnUpdateThatAnswersFalseStopsTheLoopAtTheNextFrame)
{
    struct StoppingApp : TestApp
    {
        int updates = 0;
        bool Update(float dt) override
        {
            TestApp::Update(dt);
            // The first update answers 1 < 2, true, and the second 2 < 2, false. The loop ends
            // before a third, so the count stays at 2. The base class's own answer is not used.
            return ++updates < 2;
        }
    };
    // The fixture's application goes before the new one is made, since the globals name a single
    // application. The user path belongs to the object and has to be set again.
    delete app;
    StoppingApp* stopping = new StoppingApp;
    app = stopping;
    app->SetUserDataPath(folder + "user/");
    ASSERT_TRUE(StartWindowed());
    // A distant limit that only ends the loop if the false answer is not heeded, so the test fails
    // on the count and does not hang.
    RunFrames(100);
    Run();
    EXPECT_EQ(stopping->updates, 2);
}

// Adds the script functions to the fixture. They are registered before the application starts, and
// stay usable through start-up, so each test only has to start the window.
class ApplicationScripts : public ApplicationFixture
{
protected:
    void SetUp() override
    {
        ApplicationFixture::SetUp();
        lua_State* L = wf::ScriptHost::Instance()->GetState();
        RegisterObjectLuaApi(L);
        RegisterCompositeObjectLuaApi(L);
        RegisterApplicationLuaApi(L);
    }

    bool Do(const std::string& text) { return wf::ScriptHost::Instance()->DoString(text); }

    // The value of a global that a script set.
    std::string Global(const char* name)
    {
        // The value is turned into text while it is still on the Lua stack, then popped, which
        // leaves the stack as it was found.
        lua_State* L = wf::ScriptHost::Instance()->GetState();
        lua_getglobal(L, name);
        const std::string value = wf::ScriptHost::ErrorText(L, -1);
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(ApplicationScripts, AScriptPerformExitEndsTheRunLoop)
{
    ASSERT_TRUE(StartWindowed());
    Stage* stage = RunFrames(100);
    // The assertion works inside this step because the step returns nothing, as a fatal assertion
    // requires.
    stage->at[3] = [this]() { ASSERT_TRUE(Do("GetApplication():PerformExit()")); };
    Run();
    EXPECT_EQ(stage->frame, 3) << "the frame after the request ends the loop before its update";
}

TEST_F(ApplicationScripts, TheApplicationAndItsFunctionsReachScripts)
{
    ASSERT_TRUE(StartWindowed());
    Post(WM_MOUSEMOVE, 120, 80);
    RunFrames(1);
    Run();
    // Do reports only whether the chunk ran, so results are left in globals. tostring makes text
    // of booleans, and a missing script file answers false without raising an error, which would
    // have cut the chunk short.
    ASSERT_TRUE(Do("app = GetApplication()\n"
                   "size = app:GetScreenWidth() .. 'x' .. app:GetScreenHeight()\n"
                   "full = tostring(app:IsFullScreen())\n"
                   "mouse = GetMousePosX() .. ',' .. GetMousePosY()\n"
                   "missing = tostring(DoFile('no-such-script.lua'))\n"
                   "app:autohideCursor()"));
    EXPECT_EQ(Global("size"), "800x600");
    EXPECT_EQ(Global("full"), "false");
    EXPECT_EQ(Global("mouse"), "120,80");
    EXPECT_EQ(Global("missing"), "false");
    EXPECT_EQ(app->GetCursorDisplayMode(), wf::CursorHidden);

    // A script file run from a script, through the file system's base folder.
    std::ofstream(folder + "user/probe.lua") << "ran = 'yes'\n";
    // DoFile resolves names against this folder, so the bare name finds the script just written
    // there.
    ph::FileSystem::Instance()->SetBasePath(folder + "user/");
    ASSERT_TRUE(Do("ok = tostring(DoFile('probe.lua'))"));
    EXPECT_EQ(Global("ok"), "true");
    EXPECT_EQ(Global("ran"), "yes");

    // The application is a composite of the scene: scripts add to it.
    ASSERT_TRUE(Do("child = GetApplication():GetChildByName('none', false)\n"
                   "none = tostring(child == nil)"));
    EXPECT_EQ(Global("none"), "true");
}

} // namespace
