// Sound and voice elements over the one audio manager on SDL's dummy driver:
// borrowing tracks by name from their group, sharing them, missing names,
// volumes, destruction while a track plays or fades, and the script classes.

#include "foundation/FileSystem.h"
#include "framework/media/AudioManagerImpl.h"
#include "framework/media/SoundElementLuaApi.h"
#include "framework/media/VoiceElement.h"
#include "framework/media/VoiceElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"
#include "tests/support/ToneFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Every test loads "click" and "both" as sounds and "line" and "both" as
// voices, from three-second tones in a folder of its own.
class SoundElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        Tone("tone.wav");
        ASSERT_TRUE(audio->Init());
        ASSERT_NE(audio->addSound("click", "tone.wav"), nullptr);
        ASSERT_NE(audio->addSound("both", "tone.wav"), nullptr);
        ASSERT_NE(audio->addVoice("line", "tone.wav"), nullptr);
        ASSERT_NE(audio->addVoice("both", "tone.wav"), nullptr);
    }
    void TearDown() override
    {
        audio->Clear();
        audio->Shutdown();
    }

    void Tone(const std::string& file)
    {
        ASSERT_TRUE(testing_support::WriteTone(m_folder.File(file), 3.0)) << file;
    }

    size_t LinesWith(const std::string& text) const
    {
        // Counts lines, not occurrences: a line holding the text twice adds one. Tests use the
        // exact count to show that a message was not repeated.
        size_t n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    testing_support::TestLog log;
    wf::AudioManagerImpl* audio = wf::AudioManagerImpl::Instance();

private:
    testing_support::TempFolder m_folder{true};
};

// A counted element, made as the engine makes it.
template <class E> ph::Pointer<E> Make(const char* name)
{
    // Adopt takes over the reference that new created, so the returned pointer is the sole holder
    // and resetting it ends the element.
    return ph::Pointer<E>(new E(name), ph::Adopt);
}

TEST_F(SoundElementTest, EachElementBorrowsFromItsOwnGroupAndAMissingNameIsSilent)
{
    const bool voice = true, sound = false;
    const struct
    {
        bool voice;
        const char* name;
        wf::AudioTrack* expected;
    } cases[] = {
        {sound, "click", audio->GetSound("click")},
        {sound, "both", audio->GetSound("both")},
        {voice, "both", audio->GetVoice("both")},
        {voice, "line", audio->GetVoice("line")},
        // The other group's names and file names are not found; nothing is loaded.
        {sound, "line", nullptr},
        {voice, "click", nullptr},
        {sound, "tone.wav", nullptr},
        {voice, "", nullptr},
    };
    // "both" exists in each group as a different track, so comparing pointers shows which group
    // the element searched.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.voice ? "voice " : "sound ") + c.name);
        ph::Pointer<wf::TrackElement> element;
        if (c.voice)
            element = Make<wf::VoiceElement>(c.name);
        else
            element = Make<wf::SoundElement>(c.name);
        EXPECT_EQ(element->GetTrack(), c.expected);
        if (c.expected)
            continue;
        // These calls must be harmless without a track. The volume still reads 0 after 0.5 was
        // set, as there is no track to keep it.
        element->Play(true);
        element->SetVolume(0.5f);
        element->StopSound();
        EXPECT_FALSE(element->IsPlaying());
        EXPECT_EQ(element->GetVolume(), 0.0f);
    }
    // One line per element, although Play, SetVolume and StopSound were also called on it: the
    // later calls add no message.
    EXPECT_EQ(LinesWith("SoundElement \"line\": no track of that name is loaded; the element stays silent"),
              1u);
    EXPECT_EQ(LinesWith("VoiceElement \"click\": no track of that name is loaded"), 1u);
    EXPECT_EQ(LinesWith("SoundElement \"tone.wav\": no track"), 1u);
    EXPECT_EQ(LinesWith("no track of that name"), 3u); // the empty name is no error
    // Looking the names up again shows that the failed elements did not load or register anything
    // under them.
    EXPECT_EQ(audio->GetSound("tone.wav"), nullptr);
    EXPECT_EQ(audio->GetSound("line"), nullptr);
    // Playing the trackless elements must not have started one of the loaded sounds instead.
    for (const char* name : {"click", "both"})
        EXPECT_FALSE(audio->GetSound(name)->IsPlaying()) << name;
}

TEST_F(SoundElementTest, ElementsOnOneNameShareTheTrack)
{
    ph::Pointer<wf::SoundElement> first = Make<wf::SoundElement>("click");
    wf::AudioTrack* track = audio->GetSound("click");
    // Volume, repeat and playing state belong to the track, so a change made through one element
    // is visible through any other on the same name.
    first->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(track->GetVolume(), 0.25f);

    // A new element resets the shared volume to full.
    ph::Pointer<wf::SoundElement> second = Make<wf::SoundElement>("click");
    EXPECT_FLOAT_EQ(first->GetVolume(), 1.0f);

    first->Play(true);
    EXPECT_TRUE(track->GetRepeat());
    EXPECT_TRUE(second->IsPlaying());
    second->StopSound();
    EXPECT_FALSE(first->IsPlaying());
    // The repeat flag follows the latest Play, whichever element made it: true from the first
    // element is replaced by false from the second.
    second->Play(false);
    EXPECT_FALSE(track->GetRepeat());
    EXPECT_TRUE(first->IsPlaying());

    // The voice of the same name is another track.
    ph::Pointer<wf::VoiceElement> voice = Make<wf::VoiceElement>("both");
    ph::Pointer<wf::SoundElement> sound = Make<wf::SoundElement>("both");
    voice->Play(false);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundElementTest, VolumesAreClampedAndANaNIsRefusedWithALogLine)
{
    ph::Pointer<wf::VoiceElement> voice = Make<wf::VoiceElement>("line");
    // The order of the rows matters, because one voice runs through them all. A NaN row expects
    // the value left by the row before it: 1 after 1.5, and 0 after -1.
    const struct
    {
        float given, kept;
    } cases[] = {{0.5f, 0.5f},
                 {1.5f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                 {-1.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f},
                 {0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        voice->SetVolume(c.given);
        EXPECT_EQ(voice->GetVolume(), c.kept) << c.given;
    }
    // Two NaN rows give two messages, told apart by the volume each one reports as kept.
    EXPECT_EQ(LinesWith("VoiceElement \"line\": volume is not a number; it stays 1"), 1u);
    EXPECT_EQ(LinesWith("VoiceElement \"line\": volume is not a number; it stays 0"), 1u);
}

TEST_F(SoundElementTest, DestroyingAnElementStopsItsSoundAndAFadeRunsOutInTheManager)
{
    wf::AudioTrackImpl* click = static_cast<wf::AudioTrackImpl*>(audio->GetSound("click"));
    {
        ph::Pointer<wf::SoundElement> looping = Make<wf::SoundElement>("click");
        // With repeat on, the three-second tone cannot simply run out, so the silence after the
        // block comes from the element's destruction.
        looping->Play(true);
        EXPECT_TRUE(click->IsPlaying());
    }
    EXPECT_FALSE(click->IsPlaying());
    // Position 0 shows that the track was stopped and rewound, not paused.
    EXPECT_EQ(click->GetPosition(), 0.0f);

    // With fade on, destruction starts a fade-out that the group's updates finish.
    wf::AudioTrackImpl* line = static_cast<wf::AudioTrackImpl*>(audio->GetVoice("line"));
    // Fade is a setting of the track, which stays with the manager after the element is gone; that
    // lets the fade-out go on without its element.
    line->SetFade(true);
    {
        ph::Pointer<wf::VoiceElement> fading = Make<wf::VoiceElement>("line");
        fading->Play(true);
        audio->Update(0.5f);
        EXPECT_TRUE(line->IsFadingIn());
    }
    EXPECT_TRUE(line->IsFadingOut());
    audio->Update(0.5f);
    EXPECT_TRUE(line->IsPlaying());
    // Half the volume is left after 0.5 of fade-out. The next update brings the total to 1.1, past
    // the end of the fade, so the track stops.
    EXPECT_NEAR(line->GetAppliedVolume(), 0.5f, 0.01f);
    audio->Update(0.6f);
    EXPECT_FALSE(line->IsPlaying());
    EXPECT_FALSE(line->IsFadingOut());
}

TEST_F(SoundElementTest, AnElementOutlivesItsTrackLeavingTheManager)
{
    // Removed from its group (or cleared) while an element plays it: the element
    // keeps the track alive, and its end takes the track out of the mix.
    for (bool fade : {false, true})
    {
        SCOPED_TRACE(fade);
        // Added anew in both rounds, since the first removes the track by name and the second
        // clears the whole manager.
        ASSERT_NE(audio->addSound("gone", "tone.wav"), nullptr);
        audio->GetSound("gone")->SetFade(fade);
        ph::Pointer<wf::SoundElement> element = Make<wf::SoundElement>("gone");
        element->Play(true);
        if (fade)
            audio->Clear();
        else
            EXPECT_EQ(audio->RemoveSound("gone"), 1);
        EXPECT_EQ(audio->GetSound("gone"), nullptr);
        ASSERT_NE(element->GetTrack(), nullptr);
        EXPECT_TRUE(element->IsPlaying());
        // The manager has let go of its reference, so the element's is the last one and the track
        // ends with the element.
        EXPECT_EQ(element->GetTrack()->GetRefCount(), 1);
        element->StopSound();
        // Played again so that the element is destroyed while its track is active. In the fade
        // round the track has left its group, whose updates would otherwise finish a fade-out.
        element->Play(false);
        element = nullptr;
    }
}

// The script classes, registered once a process after their base "Object".
class SoundElementScriptTest : public SoundElementTest, public testing_support::ScriptState
{
protected:
    void SetUp() override
    {
        SoundElementTest::SetUp();
        Open({RegisterObjectLuaApi, RegisterSoundElementLuaApi, RegisterVoiceElementLuaApi});
        errorLog = &log;
    }
    void TearDown() override
    {
        Require("collectgarbage()");
        SoundElementTest::TearDown();
    }

    template <class E> E* GlobalAs(const char* name) { return luabind::object_cast<E*>(Global(name)); }
};

TEST_F(SoundElementScriptTest, ConstructedElementsPlayStopAndSetTheVolume)
{
    Require("s = SoundElement('click') v = VoiceElement('line')\n"
            "s:Play(true) assert(s:IsPlaying() and not v:IsPlaying())\n"
            "v:Play(false) s:StopSound() assert(v:IsPlaying() and not s:IsPlaying())\n"
            "s.volume = 0.5 assert(s:GetVolume() == 0.5)\n"
            "v:SetVolume(2) assert(v.volume == 1)\n"
            "s:SetVolume(0/0) assert(s.volume == 0.5)\n"
            "v.volume = -1e300 assert(v:GetVolume() == 0)\n"
            "s:SetName('named') assert(s:GetName() == 'named')\n"
            "m = SoundElement('missing') m:Play(true) assert(not m:IsPlaying() and m.volume == 0)\n"
            "assert(not pcall(SoundElement))");
    EXPECT_EQ(LinesWith("SoundElement \"click\": volume is not a number; it stays 0.5"), 1u);
    EXPECT_EQ(LinesWith("SoundElement \"missing\": no track of that name is loaded"), 1u);

    // The script value's holder and the creation reference, which no holder owns.
    wf::SoundElement* s = GlobalAs<wf::SoundElement>("s");
    wf::VoiceElement* v = GlobalAs<wf::VoiceElement>("v");
    ASSERT_TRUE(s && v);
    EXPECT_EQ(s->GetRefCount(), 2);
    s->Release();
    v->Release();
    GlobalAs<wf::SoundElement>("m")->Release();
    // Collecting the script values ends the elements, and the voice stops.
    Require("s, v, m = nil, nil, nil collectgarbage()");
    EXPECT_FALSE(audio->GetVoice("line")->IsPlaying());
}

TEST_F(SoundElementScriptTest, FactoriesKeepTheCreationReferenceOutOfEveryPool)
{
    {
        ph::AutoreleasePool pool;
        Require("c = CreateSound('click') c:Play(true)\n"
                "w = CreateVoice('line') w:Play(false) w.volume = 0.25\n"
                "l = CreateSound('line') assert(not l:IsPlaying()) l:Release() l = nil");
    }
    wf::SoundElement* c = GlobalAs<wf::SoundElement>("c");
    wf::VoiceElement* w = GlobalAs<wf::VoiceElement>("w");
    ASSERT_TRUE(c && w);
    EXPECT_EQ(c->GetRefCount(), 1);
    EXPECT_EQ(w->GetRefCount(), 1);
    EXPECT_FLOAT_EQ(audio->GetVoice("line")->GetVolume(), 0.25f);

    // The script value owns nothing: the sound plays on after it is collected.
    Require("c = nil collectgarbage()");
    EXPECT_TRUE(audio->GetSound("click")->IsPlaying());
    EXPECT_TRUE(audio->GetVoice("line")->IsPlaying());

    // "Release" from the script ends the element and its sound.
    Require("w:Release() w = nil");
    EXPECT_FALSE(audio->GetVoice("line")->IsPlaying());
    c->Release();
    EXPECT_FALSE(audio->GetSound("click")->IsPlaying());
    EXPECT_EQ(LinesWith("SoundElement \"line\": no track"), 1u);
}

} // namespace
