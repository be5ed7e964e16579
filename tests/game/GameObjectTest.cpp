/*
 * Exercises a game object from C++: hit tests by opacity, mouse events, destruction, hover
 * cursors, particle systems and moves within the tree. The fixture puts a 20 by 10 object under a
 * root element and installs a map of named cursors as the cursor host. Tests call the object's
 * handlers directly and check the tree, the cursor map, a listener's record or the captured log.
 * Values worked out while drawing, such as effective opacity and emitter placement, are checked
 * after Refresh has rendered the root.
 */
#include "game/GameObject.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/FileSystem.h"
#include "framework/media/AudioManager.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/shell/InputEvent.h"
#include "framework/ui/Cursor.h"
#include "game/Event.h"
#include "game/GameScreen.h"
#include "game/MorvexGUIElement.h"
#include "render/Animation.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneFile.h"

#include <cmath>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using rendertest::FakeTexture;

namespace
{

// Records each event it is given, and may do something to the event's object.
class RecordingListener : public EventListener
{
public:
    // The record is held by reference, so several listeners can write into one vector and show
    // their relative order; the tag tells them apart. The vector must outlive the listeners.
    explicit RecordingListener(std::vector<std::string>& record, std::string tag = "")
        : m_record(record), m_tag(std::move(tag))
    {
    }
    void Invoke(Event* event) override
    {
        // Recorded before the action runs, so the entry is there even when the action destroys the
        // object.
        m_record.push_back(m_tag + event->GetType());
        origins.push_back(event->GetOrigin());
        if (action)
            action(dynamic_cast<GameObject*>(event->GetOrigin()));
    }
    // Uncounted pointers, fit for comparing addresses only: an origin may have died by the time a
    // test looks.
    std::vector<EventDispatcher*> origins;
    std::function<void(GameObject*)> action;

private:
    std::vector<std::string>& m_record;
    std::string m_tag;
};

class ProbeObject : public GameObject
{
public:
    explicit ProbeObject(const ph::string& name) : GameObject(name) { ++alive; }
    ~ProbeObject() override { --alive; }
    // Back at 0 means that the destructor ran. It is shared by the whole test program, so a leaked
    // object would show in later counts.
    static int alive;
};
int ProbeObject::alive = 0;

class NamedCursors : public MorvexCursorHost
{
public:
    wf::Cursor* Add(const std::string& name)
    {
        // Creates the entry if the name is new and replaces the cursor if it is not. The map owns
        // the cursor, so the returned pointer is good while the entry stands.
        ph::Pointer<wf::Cursor>& cursor = cursors[name];
        cursor = ph::Pointer<wf::Cursor>(new wf::Cursor(), ph::Adopt);
        cursor->SetName(name);
        return cursor.get();
    }
    wf::Cursor* GetCursorByName(const ph::string& name) override
    {
        // Uses find because operator[] would add an empty entry for every unknown name asked
        // about.
        const auto found = cursors.find(name);
        return found == cursors.end() ? nullptr : found->second.get();
    }
    wf::Cursor* GetCursor() override { return current.get(); }
    // Takes a reference of its own, so the cursor in use survives the replacement of its entry in
    // the map.
    void SetCursor(wf::Cursor* cursor) override { current = cursor; }
    std::string Current() const { return current ? current->GetName() : "(none)"; }

    std::map<std::string, ph::Pointer<wf::Cursor>> cursors;
    ph::Pointer<wf::Cursor> current;
};

class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 2;
        MorvexGUIElement::SetCursorHost(&cursors);
        // The cursor in place before any hover, and so the one that leaving an object should bring
        // back.
        cursors.current = cursors.Add("arrow");
        // Makes the whole area of the frame opaque, so that hits in these tests depend on opacity
        // and not on the picture.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                texture->SetAlpha(x, y, 255);
        object = Make<GameObject>("a");
    }
    // The host is registered as a plain pointer to a member of this fixture and would dangle once
    // the fixture is gone.
    void TearDown() override { MorvexGUIElement::SetCursorHost(nullptr); }

    // A 20x10 opaque object with its hot spot at its centre, under the root.
    template <class T> T* Make(const std::string& name)
    {
        // The local reference ends with the method, leaving the root's. The returned pointer
        // therefore lasts as long as the object is in the tree, or as long as something else, such
        // as a pool, holds it.
        ph::Pointer<T> made(new T(name), ph::Adopt);
        ph::Pointer<pr::Animation> frames(new pr::Animation(1, 1, texture.get(), 0, 0, 20, 10), ph::Adopt);
        made->SetAnimation(frames.get());
        root->Add(made.get());
        return made.get();
    }

    void Refresh() { root->Render(++stamp); }

    size_t LogLinesWith(const std::string& text) const
    {
        size_t n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        // Counts matching lines, not matches: a line that has the text twice adds one.
        return n;
    }

    // Members are destroyed in reverse order: the tree, the texture and the cursors go while the
    // pool and the log still exist, so whatever their destructors autorelease or log has somewhere
    // to go.
    testing_support::TestLog log;
    ph::AutoreleasePool pool;
    NamedCursors cursors;
    ph::Pointer<FakeTexture> texture{new FakeTexture(20, 10, 32, 16), ph::Adopt};
    ph::Pointer<wf::Element> root{new wf::Element(), ph::Adopt};
    // Not counted: the root owns the object.
    GameObject* object = nullptr;
    unsigned stamp = 0;
};

TEST_F(GameObjectTest, BelowOneFifthEffectiveOpacityTheObjectIsNeverHit)
{
    object->SetXY(100, 100);
    struct Case
    {
        float own, parent;
        bool hit;
    };
    // What counts is the product of own and parent opacity. 0.15 is too faint and 0.2, right at
    // the limit, still hits, while 0.3 under 0.5 gives 0.15 and misses although 0.3 alone would
    // pass.
    for (const Case& c :
         {Case{1, 1, true}, Case{0.15f, 1, false}, Case{0.2f, 1, true}, Case{0.3f, 0.5f, false}})
    {
        SCOPED_TRACE(testing::Message() << c.own << " under " << c.parent);
        object->SetOpacity(c.own);
        root->SetOpacity(c.parent);
        // The hit test works with the effective opacity, so the tree is rendered after the change
        // and before the question.
        Refresh();
        EXPECT_EQ(object->HitTest(ph::Vector<float>(100, 100)), c.hit);
        // The point the hit test skips reaches whatever lies behind.
        EXPECT_EQ(wf::FindElementAt(root.get(), wf::ElementHitTestPredicate(100, 100)) == object, c.hit);
    }
}

TEST_F(GameObjectTest, EachPressAndReleaseDispatchesOneEventOfItsTypeAndIsHandled)
{
    std::vector<std::string> record;
    ph::Pointer<RecordingListener> listener(new RecordingListener(record), ph::Adopt);
    for (const char* type : {"InputEvent.Mouse.LeftDown", "InputEvent.Mouse.LeftUp",
                             "InputEvent.Mouse.RightDown", "InputEvent.Mouse.RightUp"})
        object->addEventListener(type, listener.get());
    // One input event, made as a left press, serves all four handlers: the type of the dispatched
    // event follows from the handler called, not from the input.
    wf::InputEvent input(ph::Vector<float>(3, 4), 0, wf::InputEventType::LeftMouseDown, 1, 0, 0);
    EXPECT_TRUE(object->HandleLeftMouseDown(&input));
    EXPECT_TRUE(object->HandleLeftMouseUp(&input));
    EXPECT_TRUE(object->HandleRightMouseDown(&input));
    EXPECT_TRUE(object->HandleRightMouseUp(&input));
    EXPECT_EQ(record, (std::vector<std::string>{"InputEvent.Mouse.LeftDown", "InputEvent.Mouse.LeftUp",
                                                "InputEvent.Mouse.RightDown", "InputEvent.Mouse.RightUp"}));
    // The cast gives the address of the dispatcher part within the object, which is what the
    // listener stored.
    EXPECT_EQ(listener->origins, std::vector<EventDispatcher*>(4, static_cast<EventDispatcher*>(object)));

    // No listener at all: still handled.
    GameObject* other = Make<GameObject>("b");
    // The handled result does not depend on whether anyone listens.
    EXPECT_TRUE(other->HandleLeftMouseDown(&input));
}

TEST_F(GameObjectTest, AnObjectDestroyedByItsOwnClickListenerDiesSafelyAndGetsNoMoreEvents)
{
    std::vector<std::string> record;
    ph::Pointer<RecordingListener> destroyer(new RecordingListener(record, "first "), ph::Adopt);
    destroyer->action = [](GameObject* origin) { origin->Destroy(); };
    ph::Pointer<RecordingListener> after(new RecordingListener(record, "second "), ph::Adopt);
    {
        // Holds what the destruction releases until the end of the block, so the probe can still
        // be examined after Destroy, and has let go of it before the live count is checked.
        ph::AutoreleasePool inner;
        GameObject* probe = Make<ProbeObject>("probe");
        probe->addEventListener("InputEvent.Mouse.LeftDown", destroyer.get());
        probe->addEventListener("InputEvent.Mouse.LeftDown", after.get());
        probe->addEventListener("InputEvent.Mouse.LeftUp", after.get());
        EXPECT_TRUE(probe->HandleLeftMouseDown(nullptr));
        EXPECT_TRUE(probe->IsDead());
        EXPECT_EQ(probe->Parent(), nullptr);
        // Out of the tree, the object's events would reach its screen as if
        // it were still part of the scene.
        EXPECT_TRUE(probe->HandleLeftMouseUp(nullptr));
    }
    // The second listener still gets the press, because destruction does not cut short the
    // dispatch in progress. Its listener for the release has no entry: the dead object reports the
    // input as handled but dispatches nothing.
    EXPECT_EQ(record, (std::vector<std::string>{"first InputEvent.Mouse.LeftDown",
                                                "second InputEvent.Mouse.LeftDown"}));
    EXPECT_EQ(ProbeObject::alive, 0);
}

// The owner screen is asked first: its map lets the object go and destroys it
// again, now as one that is no longer mapped. An owner that does not map the
// name leaves the object to leave the tree itself.
TEST_F(GameObjectTest, DestroyAsksTheOwnerFirstAndOtherwiseLeavesTheTreeItself)
{
    // Declared ahead of the screen, so it ends after it; "mapped" is a plain pointer and is still
    // read after the screen has let it go.
    ph::AutoreleasePool pool;
    ph::Pointer<GameScreen> screen(new GameScreen("screen"), ph::Adopt);
    GameObject* mapped = static_cast<GameObject*>(screen->CreateObject("mapped", nullptr, 0, 0, 0, 0, 1, 1));
    GameObject* unmapped = Make<GameObject>("unmapped");
    // Sets the screen as owner without entering the object in its map, which gives the second
    // case: an owner that does not know the name.
    unmapped->SetOwner(screen.get());

    EXPECT_TRUE(mapped->Destroy());
    EXPECT_EQ(screen->GetGameObjectByName("mapped"), nullptr);
    EXPECT_TRUE(mapped->IsDead());
    EXPECT_EQ(mapped->Parent(), nullptr);

    EXPECT_TRUE(unmapped->Destroy());
    EXPECT_TRUE(unmapped->IsDead());
    EXPECT_EQ(unmapped->Parent(), nullptr);

    // Without an owner: the answer is whether the object had a parent.
    EXPECT_TRUE(object->Destroy());
    EXPECT_TRUE(object->IsDead());
    EXPECT_FALSE(object->Destroy());
}

// A sine tone, 16-bit WAV, in a folder of the test's own that is the file
// system's base while it lives.
class SoundFolder : public testing_support::TempFolder
{
public:
    SoundFolder() : TempFolder(true) { testing_support::WriteTone(File("tone.wav"), 2.0); }
};

TEST_F(GameObjectTest, HoverShowsTheNamedCursorAndLeavingRestoresTheOneFromBefore)
{
    cursors.Add("hand");
    cursors.Add("eye");
    object->SetCursorName("hand");
    EXPECT_EQ(cursors.Current(), "arrow"); // not hovered: the name is only stored
    EXPECT_TRUE(object->HandleMouseEntered(nullptr));
    EXPECT_EQ(cursors.Current(), "hand");
    // A new name takes effect at once while the object is hovered, but the saved cursor stays the
    // one from before the hover: leaving restores "arrow", not "hand".
    object->SetCursorName("eye");
    EXPECT_EQ(cursors.Current(), "eye");
    EXPECT_TRUE(object->HandleMouseExited(nullptr));
    EXPECT_EQ(cursors.Current(), "arrow");
    // The saved cursor is cleared on leaving, so a later exit has nothing old to restore.
    EXPECT_EQ(object->GetSavedCursor(), nullptr);

    // A name of no cursor, or no name: nothing changes, and leaving restores nothing.
    for (const char* name : {"nowhere", ""})
    {
        object->SetCursorName(name);
        object->HandleMouseEntered(nullptr);
        EXPECT_EQ(object->GetSavedCursor(), nullptr);
        // Swaps the cursor by hand during the hover. Since nothing was saved on entry, the exit
        // must leave this one in place; the last line of the loop puts "arrow" back for the next
        // round.
        cursors.current = cursors.cursors["eye"];
        object->HandleMouseExited(nullptr);
        EXPECT_EQ(cursors.Current(), "eye");
        cursors.current = cursors.cursors["arrow"];
    }
}

TEST_F(GameObjectTest, TheCursorChangeSoundPlaysOnlyWhenTheCursorChanges)
{
    // Must exist before addSound, because "tone.wav" is found relative to the base folder that
    // this object sets up.
    SoundFolder files;
    wf::AudioManager* audio = wf::AudioManager::Instance();
    ASSERT_TRUE(audio->Init());
    wf::AudioTrack* sound = audio->addSound("cursor_change", "tone.wav");
    ASSERT_NE(sound, nullptr);
    cursors.Add("hand");
    struct Case
    {
        const char* name;
        bool plays;
    };
    // "arrow" is already showing and "nowhere" is not in the map, so only "hand" brings a change
    // and with it the sound.
    for (const Case& c : {Case{"arrow", false}, Case{"hand", true}, Case{"nowhere", false}})
    {
        SCOPED_TRACE(c.name);
        // Silences the previous round, so that IsPlaying answers for this entry alone.
        sound->Stop();
        object->SetCursorName(c.name);
        object->HandleMouseEntered(nullptr);
        EXPECT_EQ(sound->IsPlaying(), c.plays);
        object->HandleMouseExited(nullptr);
        // Holds in each case, changed or not, and is what lets the next round start from "arrow".
        EXPECT_EQ(cursors.Current(), "arrow");
    }
    // Without the sound the cursor still changes.
    audio->RemoveSound("cursor_change");
    object->SetCursorName("hand");
    object->HandleMouseEntered(nullptr);
    EXPECT_EQ(cursors.Current(), "hand");
    object->HandleMouseExited(nullptr);
    // The audio manager is a single shared instance, so it is closed here and not left running for
    // later tests.
    audio->Shutdown();
}

TEST_F(GameObjectTest, ParticleSystemsFollowTheHotSpotAndAnAreaEmitterSpansTheSprite)
{
    object->SetXY(40, 30);
    wf::ParticleSystem* point = object->AddParticleSystem("no such record", nullptr, false);
    wf::ParticleSystem* area = object->AddParticleSystem("no such record", nullptr, true);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(object->GetParticleSystemCount(), 2u);
    EXPECT_EQ(object->GetParticleSystemByIndex(0), point);
    EXPECT_EQ(object->GetParticleSystemByIndex(1), area);
    EXPECT_EQ(object->GetParticleSystemByIndex(2), nullptr);
    for (wf::ParticleSystem* system : {point, area})
    {
        EXPECT_EQ(system->Parent(), object);
        EXPECT_TRUE(system->GetSystemFlags() & wf::ParticleSystem::FlagStarted);
        EXPECT_FALSE(system->IsPaused());
    }
    EXPECT_FALSE(point->GetSystemFlags() & wf::ParticleSystem::FlagEmitterShape);
    EXPECT_TRUE(area->IsElliptic());
    // The starting rectangle, before any render has fitted the emitter to the sprite.
    EXPECT_EQ(area->GetEmiterRect(), ph::Rect(0, 0, 4, 4));

    Refresh();
    for (wf::ParticleSystem* system : {point, area})
        EXPECT_EQ(system->GetPosition(), ph::Vector<float>(10, 5));
    EXPECT_FALSE(point->GetSystemFlags() & wf::ParticleSystem::FlagEmitterShape);
    // Relative to the system's position: from (10, 5), an offset of (-10, -5) and a size of 20 by
    // 10 cover the sprite exactly.
    EXPECT_EQ(area->GetEmiterRect(), ph::Rect(-10, -5, 20, 10));
    EXPECT_TRUE(area->IsElliptic());

    // A larger frame: the area follows at the next change.
    ph::Pointer<pr::Animation> larger(new pr::Animation(1, 1, texture.get(), 0, 0, 30, 16), ph::Adopt);
    // The hot spot moves to the centre of the new frame, (15, 8), and the rectangle starts at
    // minus that, so it again spans the whole sprite.
    object->SetAnimation(larger.get());
    Refresh();
    EXPECT_EQ(area->GetEmiterRect(), ph::Rect(-15, -8, 30, 16));
    EXPECT_EQ(area->GetPosition(), ph::Vector<float>(15, 8));
}

TEST_F(GameObjectTest, AttachJumpToKeepsTheNumbersInTheNewParentsFrame)
{
    struct Case
    {
        float sx, sy, angle;
        float expectedAngle;
    };
    const float pi = 3.1415927f;
    // The new angle is the object's minus the target's, 0.2 - 0.5 = -0.3. A target mirrored in x
    // flips the sign to 0.3, and one mirrored in y adds half a turn; with both and no target angle
    // the result is pi - 0.2.
    for (const Case& c : {Case{2, 2, 0.5f, 0.2f - 0.5f}, Case{-2, 2, 0.5f, -(0.2f - 0.5f)},
                          Case{2, -2, 0.5f, 0.2f - 0.5f + pi}, Case{-2, -2, 0, -0.2f + pi}})
    {
        SCOPED_TRACE(testing::Message() << c.sx << ", " << c.sy);
        ph::Pointer<wf::Element> target(new wf::Element(), ph::Adopt);
        root->Add(target.get());
        target->SetXY(100, 50);
        target->SetHotSpot(10, 10);
        target->SetScaleXY(c.sx, c.sy);
        target->SetAngle(c.angle);
        // The previous round left the object with values converted for another parent, so
        // position, scale and angle are set anew.
        object->SetXY(300, 200);
        object->SetScale(1);
        object->SetAngle(0.2f);
        object->AttachJumpTo(target.get());
        EXPECT_EQ(object->Parent(), target.get());
        // Only the target's origin is subtracted; its rotation and scale are not applied to the
        // result. With scale 2 the origin is 100 - 20 = 80 and x is 220; with scale -2 it is 120
        // and x is 180.
        EXPECT_FLOAT_EQ(object->GetX(), 300 - (100 - 10 * c.sx));
        EXPECT_FLOAT_EQ(object->GetY(), 200 - (50 - 10 * c.sy));
        EXPECT_FLOAT_EQ(object->GetScaleX(), 1 / c.sx);
        EXPECT_FLOAT_EQ(object->GetScaleY(), 1 / c.sy);
        EXPECT_NEAR(object->GetAngle(), c.expectedAngle, 1e-6);
    }
    // The example of the (100, 50) element with hot spot (10, 10) at scale 2.
    EXPECT_FLOAT_EQ(300 - (100 - 10 * 2.0f), 220);
}

TEST_F(GameObjectTest, AttachJumpToRefusesWhatWouldLoseTheObject)
{
    ph::Pointer<wf::Element> flat(new wf::Element(), ph::Adopt);
    root->Add(flat.get());
    // With no extent in x the inverse scale 1 / 0 has no finite value, so the object cannot be
    // converted into this frame.
    flat->SetScaleXY(0, 1);
    ph::Pointer<wf::Element> inner(new wf::Element(), ph::Adopt);
    object->Add(inner.get());
    object->SetXY(5, 6);
    // Besides the flat element: the object's own child and the object itself, which would close a
    // loop and cut the branch off from the root, and null. Parent, position and scale must be as
    // before after each refusal.
    for (wf::Element* target :
         {flat.get(), inner.get(), static_cast<wf::Element*>(object), (wf::Element*)nullptr})
    {
        object->AttachJumpTo(target);
        EXPECT_EQ(object->Parent(), root.get());
        EXPECT_EQ(object->GetPosition(), ph::Vector<float>(5, 6));
        EXPECT_EQ(object->GetScaleVector(), ph::Vector<float>(1, 1));
    }
    // One line for each of the four refusals.
    EXPECT_EQ(LogLinesWith("GameObject AttachJumpTo"), 4u);
}

TEST_F(GameObjectTest, ReplaceByPutsTheElementInTheObjectsPlaceWithItsChildren)
{
    object->SetXY(50, 40);
    object->SetZ(3);
    GameObject* sibling = Make<GameObject>("sibling");
    ph::Pointer<wf::Element> child(new wf::Element(), ph::Adopt);
    child->SetXY(7, 8);
    object->Add(child.get());
    // A plain Object, not an Element: for this child only the change of parent is checked.
    ph::Pointer<wf::Object> leaf(new wf::Object(), ph::Adopt);
    object->Add(leaf.get());

    ph::Pointer<wf::Element> replacement(new wf::Element(), ph::Adopt);
    object->ReplaceBy(replacement.get());
    EXPECT_EQ(replacement->Parent(), root.get());
    EXPECT_EQ(replacement->GetPosition(), ph::Vector<float>(50, 40));
    // The replacement takes over the object's hot spot, (10, 5), along with its position and
    // depth.
    EXPECT_EQ(replacement->GetCenter(), ph::Vector<float>(10, 5));
    EXPECT_EQ(replacement->GetZ(), 3);
    EXPECT_EQ(object->Parent(), nullptr);
    EXPECT_EQ(sibling->Parent(), root.get());
    EXPECT_EQ(child->Parent(), replacement.get());
    EXPECT_EQ(leaf->Parent(), replacement.get());
    // Shifted by the new element's origin, (50, 40) - (10, 5).
    EXPECT_EQ(child->GetPosition(), ph::Vector<float>(7 - 40, 8 - 35));

    // Nothing to replace it with, or the element that holds it.
    GameObject* kept = Make<GameObject>("kept");
    kept->ReplaceBy(nullptr);
    // The root is the parent of "kept"; putting it in its own child's place would make it hang
    // below itself. Both calls leave the tree alone and log one line each.
    kept->ReplaceBy(root.get());
    EXPECT_EQ(kept->Parent(), root.get());
    EXPECT_EQ(LogLinesWith("GameObject ReplaceBy"), 2u);
}

} // namespace
