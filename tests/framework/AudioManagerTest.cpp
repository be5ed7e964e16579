// The audio manager and its tracks on SDL's dummy driver: group volumes, fades,
// pause and resume, loading by name, the silent game without a sound card, and
// the script interface.

#include "foundation/FileSystem.h"
#include "framework/media/AudioManagerImpl.h"
#include "framework/media/AudioManagerLuaApi.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"
#include "tests/support/ToneFile.h"
#include "tests/support/ZipFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// A private folder that is the file system's base while it lives.
class SoundFolder : public testing_support::TempFolder
{
public:
    SoundFolder() : TempFolder(true) {}

    // A sine tone of `seconds`, 16-bit WAV. `name` may hold one folder.
    void Tone(const std::string& name, double seconds, int rate = 22050, int channels = 1)
    {
        // A failed ASSERT returns from Tone alone. The calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(testing_support::WriteTone(File(name), seconds, rate, channels)) << name;
    }

    // A RIFF header with nothing a decoder can read behind it.
    void Junk(const std::string& name)
    {
        static const char junk[] = "RIFF\x10\0\0\0WAVEjunk, not a sound";
        Write(name, std::string(junk, sizeof junk - 1));
    }

    // The path of a file to be made there, its folder made first.
    std::string File(const std::string& name) const
    {
        const std::string path = TempFolder::File(name);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        return path;
    }
};

using testing_support::ScopedEnv;

// The cast is not checked at run time, so the track must really be an AudioTrackImpl. A null
// pointer stays null, which lets the tests wrap a load in Impl first and check for null
// afterwards.
wf::AudioTrackImpl* Impl(wf::AudioTrack* track)
{
    return static_cast<wf::AudioTrackImpl*>(track);
}

// Lets the audio thread play a little of a playing track: at least `least` seconds
// of it, within a generous limit for a loaded machine.
void PlayFor(wf::AudioTrack& track, float least = 0.05f)
{
    // The position is moved by the audio thread, so it is polled instead of trusting one fixed
    // sleep. Running into the limit is not reported here; a test that needs progress has to check
    // the position itself.
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (track.GetPosition() < least && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
}

class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 4;
        ASSERT_TRUE(audio.Init());
        files.Tone("long.wav", 3.0);
        files.Tone("music.wav", 3.0, 44100, 2);
        files.Tone("other.wav", 3.0);
    }

    bool Logged(const std::string& text) const { return log.Text().find(text) != std::string::npos; }

    // Returns once the audio thread has mixed after the call: a track started
    // now has moved. A held track that has not moved by then stays held.
    void WaitForAMix()
    {
        files.Tone("witness.wav", 3.0);
        wf::AudioTrack* witness = audio.addSound("witness", "witness.wav");
        ASSERT_NE(witness, nullptr);
        witness->Play();
        PlayFor(*witness, 0.001f);
        ASSERT_GT(witness->GetPosition(), 0.0f);
        witness->Stop();
    }

    testing_support::TestLog log;
    SoundFolder files;
    wf::AudioManagerImpl audio;
};

// A fade moves by the seconds handed to Update, not by the clock, so the test needs no sleeping. A
// full fade takes one second: with the group at 0.5, each step of 0.25 s adds 0.25 * 0.5 = 0.125,
// the fourth reaches 0.5 and the fifth must not go beyond it.
TEST_F(AudioManagerTest, FadeInFollowsTheGroupVolumeAndFadeOutEndsStoppedAtTheStart)
{
    audio.SetMusicVolume(0.5f);
    wf::AudioTrackImpl* track = Impl(audio.addMusic("theme", "music.wav"));
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->GetRepeat());
    track->SetFade(true);
    track->Play();
    EXPECT_TRUE(track->IsPlaying());
    // Play with a fade starts at silence, before any update has run; otherwise the first moment
    // would sound at full volume.
    EXPECT_FLOAT_EQ(track->GetAppliedVolume(), 0.0f);
    const float expected[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.5f};
    for (float volume : expected)
    {
        audio.Update(0.25f);
        EXPECT_FLOAT_EQ(track->GetAppliedVolume(), volume);
    }

    track->Stop();
    EXPECT_TRUE(track->IsPlaying()); // the fade-out plays on
    // Half of the one-second fade-out is over, so half of 0.5 is left. The second half brings it
    // to zero, and there the track is halted and rewound.
    audio.Update(0.5f);
    EXPECT_FLOAT_EQ(track->GetAppliedVolume(), 0.25f);
    EXPECT_TRUE(track->IsPlaying());
    audio.Update(0.5f);
    EXPECT_FALSE(track->IsPlaying());
    EXPECT_FLOAT_EQ(track->GetPosition(), 0.0f);
}

TEST_F(AudioManagerTest, EachGroupVolumeMultipliesItsTracksFromTheNextUpdate)
{
    wf::AudioTrackImpl* tracks[] = {Impl(audio.addSound("s", "long.wav")),
                                    Impl(audio.addMusic("m", "music.wav")),
                                    Impl(audio.addVoice("v", "other.wav"))};
    // The group volumes change after the tracks were loaded but before they play, so Play has to
    // start with the current factor: 0.5 * 0.75 = 0.375 for the sound, 0.25 for the music and 0.35
    // for the voice.
    audio.SetSoundVolume(0.75f);
    audio.SetMusicVolume(0.5f);
    audio.SetVoiceVolume(0.7f);
    for (wf::AudioTrackImpl* track : tracks)
    {
        ASSERT_NE(track, nullptr);
        track->SetVolume(0.5f);
        track->Play();
    }
    EXPECT_FLOAT_EQ(tracks[0]->GetAppliedVolume(), 0.375f);
    EXPECT_FLOAT_EQ(tracks[1]->GetAppliedVolume(), 0.25f);
    EXPECT_FLOAT_EQ(tracks[2]->GetAppliedVolume(), 0.35f);

    audio.SetSoundVolume(0.2f);
    audio.SetMusicVolume(1.0f);
    audio.SetVoiceVolume(0.0f);
    EXPECT_FLOAT_EQ(tracks[0]->GetAppliedVolume(), 0.375f); // not before the update
    // The new factors arrive through Update: 0.5 * 0.2 = 0.1, 0.5 * 1 = 0.5 and 0.5 * 0 = 0. The
    // length of the step does not matter, as none of the tracks is fading.
    audio.Update(0.02f);
    EXPECT_FLOAT_EQ(tracks[0]->GetAppliedVolume(), 0.1f);
    EXPECT_FLOAT_EQ(tracks[1]->GetAppliedVolume(), 0.5f);
    EXPECT_FLOAT_EQ(tracks[2]->GetAppliedVolume(), 0.0f);
}

TEST_F(AudioManagerTest, PauseSavesThePositionStopWhilePausedIsIgnoredAndPlayResumes)
{
    wf::AudioTrackImpl* track = Impl(audio.addSound("s", "long.wav"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetSampleRate(), 22050);
    track->Play();
    PlayFor(*track);
    track->Pause();
    EXPECT_FALSE(track->IsPlaying());
    EXPECT_TRUE(track->IsPaused());
    const float saved = track->GetPosition();
    // Seconds, not whole seconds: a fraction of the first one.
    EXPECT_GT(saved, 0.0f);
    EXPECT_LT(saved, 1.0f);
    WaitForAMix();
    EXPECT_FLOAT_EQ(track->GetPosition(), saved);

    track->Stop();
    EXPECT_TRUE(track->IsPaused());
    EXPECT_FLOAT_EQ(track->GetPosition(), saved);
    const auto resumedAt = std::chrono::steady_clock::now();
    track->Play();
    const float resumed = track->GetPosition();
    const std::chrono::duration<float> since = std::chrono::steady_clock::now() - resumedAt;
    EXPECT_TRUE(track->IsPlaying());
    EXPECT_FALSE(track->IsPaused());
    // On from where it was held: no further than the time the call took, and
    // a mix or two that may fall between Pause's reading of the position and
    // its stop, or run ahead of the clock.
    constexpr float kMixes = 0.05f;
    EXPECT_GE(resumed, saved - kMixes);
    EXPECT_LT(resumed, saved + since.count() + kMixes);

    track->Stop(); // no fade: halted at the start
    EXPECT_FALSE(track->IsPlaying());
    EXPECT_FLOAT_EQ(track->GetPosition(), 0.0f);
}

TEST_F(AudioManagerTest, PauseAllHoldsExactlyThePlayingTracksUntilResumeAll)
{
    files.Tone("voice.wav", 3.0);
    wf::AudioTrackImpl* sound = Impl(audio.addSound("a", "long.wav"));
    wf::AudioTrackImpl* music = Impl(audio.addMusic("b", "music.wav"));
    wf::AudioTrackImpl* idle = Impl(audio.addVoice("c", "voice.wav"));
    wf::AudioTrackImpl* paused = Impl(audio.addSound("d", "other.wav"));
    ASSERT_TRUE(sound && music && idle && paused);
    sound->Play();
    music->Play();
    paused->Play();
    PlayFor(*music);
    paused->Pause();

    audio.PauseAll();
    for (wf::AudioTrackImpl* track : {sound, music, idle, paused})
        EXPECT_FALSE(track->IsPlaying()) << track->GetName();
    EXPECT_TRUE(sound->IsPausedByManager());
    EXPECT_TRUE(music->IsPausedByManager());
    EXPECT_FALSE(idle->IsPausedByManager());
    EXPECT_FALSE(paused->IsPausedByManager());
    const float held = music->GetPosition();
    EXPECT_GT(held, 0.0f);
    WaitForAMix();
    EXPECT_FLOAT_EQ(music->GetPosition(), held);

    audio.ResumeAll();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_FALSE(paused->IsPlaying());
    EXPECT_TRUE(paused->IsPaused());
    EXPECT_GE(music->GetPosition(), held);
    EXPECT_FALSE(music->IsPausedByManager());
}

TEST_F(AudioManagerTest, ANameLoadsOnceAndEachGroupHasItsOwnNames)
{
    // The group looks up the name before it touches the file, so the second call returns the track
    // already held and its file name has no effect.
    wf::AudioTrack* first = audio.addSound("click", "long.wav");
    ASSERT_NE(first, nullptr);
    // The second file is never opened: it does not even exist.
    EXPECT_EQ(audio.addSound("click", "missing.wav"), first);
    EXPECT_FALSE(Logged("missing.wav"));
    EXPECT_EQ(audio.GetSound("click"), first);

    wf::AudioTrack* music = audio.addMusic("click", "music.wav");
    ASSERT_NE(music, nullptr);
    EXPECT_NE(music, first);
    EXPECT_EQ(audio.GetMusic("click"), music);
    EXPECT_EQ(audio.GetVoice("click"), nullptr);
    EXPECT_EQ(audio.GetSound("Click"), nullptr); // track names are exact

    // Remove returns how many tracks it took out, here 1 and then 0 for a name that is gone. The
    // music track of the same name is not affected.
    EXPECT_EQ(audio.RemoveSound("click"), 1);
    EXPECT_EQ(audio.RemoveSound("click"), 0);
    EXPECT_EQ(audio.GetSound("click"), nullptr);
    EXPECT_EQ(audio.GetMusic("click"), music);
    audio.Clear();
    EXPECT_EQ(audio.GetMusic("click"), nullptr);
}

TEST_F(AudioManagerTest, FileNamesResolveAsOnWindowsAndBadFilesGiveNullWithALogLine)
{
    // Written in lower case with a slash, then asked for with capitals and a backslash. The call
    // also creates the folder "sounds" that the last case below tries to load as a sound.
    files.Tone("sounds/door.wav", 0.1);
    EXPECT_NE(audio.addSound("door", "SOUNDS\\Door.wav"), nullptr);

    files.Junk("junk.wav");
    const struct
    {
        const char* file;
        const char* line;
    } cases[] = {
        {"nothing.wav", "sound file not found nothing.wav"},
        {"junk.wav", "sound file cannot be decoded junk.wav"},
        {"", "sound file not found "},
        {"sounds", "sound file not found sounds"}, // a folder
    };
    for (const auto& c : cases)
    {
        // The file name doubles as the track name, so the GetSound below shows that a failed load
        // leaves no entry behind under that name.
        EXPECT_EQ(audio.addSound(c.file, c.file), nullptr) << c.file;
        EXPECT_EQ(audio.addMusic(c.file, c.file), nullptr) << c.file;
        EXPECT_EQ(audio.GetSound(c.file), nullptr) << c.file;
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
}

TEST_F(AudioManagerTest, AMountedArchiveServesTheSoundFiles)
{
    // The loose tone serves only as a source of bytes for the archive, where it is stored under
    // another folder and with a capital letter.
    files.Tone("packed.wav", 0.2);
    std::ifstream in(files.File("packed.wav"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(foundation_test::MakeZip(files.File("pack.zip"),
                                         {{"sound/Packed.wav", bytes}, {"sound/junk.wav", "not a sound"}}));
    ph::FileSystem* fs = ph::FileSystem::Instance();
    ASSERT_TRUE(fs->MountArchive("pack.zip", "", false));
    wf::AudioTrackImpl* track = Impl(audio.addMusic("packed", "SOUND\\packed.wav"));
    // The loose file beside the archive is not read while it is mounted.
    EXPECT_EQ(audio.addSound("loose", "long.wav"), nullptr);
    EXPECT_EQ(audio.addSound("junk", "sound/junk.wav"), nullptr);
    // Unmounting comes before the check of the track for two reasons: the track must play on
    // without its archive, and a failed ASSERT would leave the test with the archive still mounted
    // in the shared file system.
    fs->UnmountArchive();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetSampleRate(), 22050);
    track->Play();
    EXPECT_TRUE(track->IsPlaying());
    EXPECT_TRUE(Logged("sound file not found long.wav"));
    EXPECT_TRUE(Logged("sound file cannot be decoded sound/junk.wav"));
}

TEST_F(AudioManagerTest, VolumesAreClampedAndNaNIsSilence)
{
    // NaN compares false with every number, so a clamp built from plain comparisons can let it
    // through; that is why it has a case of its own. The last case, 0.3, shows that a value within
    // 0 to 1 is kept as it is.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float set, stored;
    } cases[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}, {0.3f, 0.3f}};
    wf::AudioTrack* track = audio.addSound("s", "long.wav");
    ASSERT_NE(track, nullptr);
    for (const auto& c : cases)
    {
        audio.SetSoundVolume(c.set);
        audio.SetMusicVolume(c.set);
        audio.SetVoiceVolume(c.set);
        track->SetVolume(c.set);
        EXPECT_FLOAT_EQ(audio.GetSoundVolume(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(audio.GetMusicVolume(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(audio.GetVoiceVolume(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(track->GetVolume(), c.stored) << c.set;
    }
    // A group factor that is not a number (a movie passes its own) plays silent.
    track->Play();
    // The loop left the track's own volume at 0.3, so the silence can come only from the factor
    // passed here.
    track->Update(0.02f, nan);
    EXPECT_FLOAT_EQ(Impl(track)->GetAppliedVolume(), 0.0f);
}

// A track taken out of its group is no longer updated, so a fade must not be left
// half-way: the fade-out would never end and the music would loop on for ever.
TEST_F(AudioManagerTest, ATrackRemovedWhileItFadesDoesNotHangInTheFade)
{
    // These references keep both tracks usable after the manager has let them go.
    ph::Pointer<wf::AudioTrack> out = audio.addMusic("out", "music.wav");
    ph::Pointer<wf::AudioTrack> in = audio.addMusic("in", "other.wav");
    ASSERT_TRUE(out && in);
    audio.SetMusicVolume(0.5f);
    // The order of calls sets up two different fades: this track plays at full volume before
    // fading is switched on, so its Stop fades out, while the other has fading on before Play and
    // so fades in.
    out->Play();
    out->SetFade(true);
    out->Stop();
    in->SetFade(true);
    in->Play();
    // A quarter of the one-second fade, which leaves both tracks in the middle of it.
    audio.Update(0.25f);
    EXPECT_TRUE(Impl(out.get())->IsFadingOut());
    EXPECT_TRUE(Impl(in.get())->IsFadingIn());

    // One track leaves by name and the other through Clear, as both ways must settle a fade. The
    // fade-out ends at once, stopped at the start; the fade-in jumps to its goal, 1 * 0.5 = 0.5.
    EXPECT_EQ(audio.RemoveMusic("out"), 1);
    audio.Clear();
    EXPECT_FALSE(out->IsPlaying());
    EXPECT_FLOAT_EQ(out->GetPosition(), 0.0f);
    EXPECT_TRUE(in->IsPlaying());
    EXPECT_FALSE(Impl(in.get())->IsFadingIn());
    EXPECT_FLOAT_EQ(Impl(in.get())->GetAppliedVolume(), 0.5f);
}

TEST(AudioManagerNoSoundCard, InitFailsAndTheGameRunsSilent)
{
    EngineContext::logVerbosity = 4;
    testing_support::TestLog log;
    SoundFolder files;
    files.Tone("tone.wav", 0.1);
    // Must be set before Init, because SDL chooses its driver when audio is initialised and fails
    // on a name it does not know.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    wf::AudioManagerImpl audio;
    EXPECT_FALSE(audio.Init());
    EXPECT_FALSE(audio.HasDevice());
    // The file exists and is a proper tone, so the null comes from the missing device. The search
    // of the log at the end shows that loading gave up before looking for the file.
    EXPECT_EQ(audio.addSound("s", "tone.wav"), nullptr);
    EXPECT_EQ(audio.addMusic("m", "tone.wav"), nullptr);
    EXPECT_EQ(audio.addVoice("v", "tone.wav"), nullptr);
    EXPECT_EQ(audio.GetSound("s"), nullptr);
    EXPECT_EQ(audio.RemoveVoice("v"), 0);
    audio.Update(0.02f);
    audio.PauseAll();
    audio.ResumeAll();
    audio.Clear();
    audio.Shutdown();
    EXPECT_EQ(log.Text().find("sound file"), std::string::npos); // nothing was opened
}

// The script interface, over the one manager.
class AudioScriptTest : public ::testing::Test, public testing_support::ScriptState
{
protected:
    void SetUp() override
    {
        // Once a state, as the program does: a second registration would make
        // every function an ambiguous overload of itself.
        Open({RegisterAudioManagerLuaApi});
        errorLog = &log;
        files.Tone("a.wav", 3.0);
        files.Tone("b.wav", 3.0);
        files.Tone("click.wav", 3.0);
    }
    void TearDown() override
    {
        audio->Clear();
        audio->SetCurrentMusic(nullptr);
        audio->Shutdown();
        for (auto setter : {&wf::AudioManager::SetSoundVolume, &wf::AudioManager::SetMusicVolume,
                            &wf::AudioManager::SetVoiceVolume})
            (audio->*setter)(1.0f);
    }

    wf::AudioTrackImpl* Music(const char* name) { return Impl(audio->GetMusic(name)); }

    testing_support::TestLog log;
    SoundFolder files;
    wf::AudioManagerImpl* audio = wf::AudioManagerImpl::Instance();
};

TEST_F(AudioScriptTest, LoadPlayStopAndVolumesFromScripts)
{
    ASSERT_TRUE(audio->Init());
    EXPECT_EQ(static_cast<wf::AudioManager*>(audio), wf::AudioManager::Instance());
    Require("am = GetAudioManager()\n"
            "assert(LoadSound('click', 'click.wav') == true)\n"
            "assert(LoadSound('gone', 'gone.wav') == false)\n"
            "assert(LoadMusic('a', 'a.wav') and LoadVoice('v', 'b.wav'))\n"
            "assert(am:addSound('click2', 'click.wav') and am:addMusic('b', 'b.wav') and am:addVoice('v', "
            "'x.wav'))\n"
            "assert(not am:addSound('none', 'none.wav'))\n"
            "PlaySound(am, 'click', true)\n"
            "am:playSound('click2', false)\n"
            "am:PlaySound('never loaded', false)\n"
            "am:stopSound('never loaded')\n"
            "assert(not am:IsMusicPlaying('a') and not am:isMusicPlaying('never loaded'))");
    wf::AudioTrack* click = audio->GetSound("click");
    wf::AudioTrack* click2 = audio->GetSound("click2");
    ASSERT_TRUE(click && click2);
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_TRUE(click->GetRepeat());
    EXPECT_TRUE(click2->IsPlaying());
    EXPECT_FALSE(click2->GetRepeat());
    Require("am:StopSound('click') am:stopSound('click2')");
    EXPECT_FALSE(click->IsPlaying());
    EXPECT_FALSE(click2->IsPlaying());

    Require("am.soundVolume = 1.5 assert(am.soundVolume == 1)\n"
            "am.musicVolume = 0.5 assert(GetMusicVolume() == 0.5)\n"
            "SetVoiceVolume(-1) assert(am.voiceVolume == 0 and GetVoiceVolume() == 0)\n"
            "SetSoundVolume(0/0) assert(GetSoundVolume() == 0)\n"
            "SetMusicVolume(0.25) assert(am.musicVolume == 0.25)");
}

TEST_F(AudioScriptTest, PlayMusicHandsOverFromTheCurrentTrack)
{
    ASSERT_TRUE(audio->Init());
    Require("am = GetAudioManager() LoadMusic('a', 'a.wav') LoadMusic('b', 'b.wav')\n"
            "am:PlayMusic('a', true)");
    wf::AudioTrackImpl* a = Music("a");
    wf::AudioTrackImpl* b = Music("b");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->IsFadingIn());
    EXPECT_EQ(audio->GetCurrentMusic().get(), a);
    audio->Update(1.0f);

    Require("am:playMusic('b', true) assert(am:IsMusicPlaying('a') and am:isMusicPlaying('b'))");
    EXPECT_TRUE(a->IsFadingOut());
    EXPECT_TRUE(b->IsFadingIn());
    EXPECT_EQ(audio->GetCurrentMusic().get(), b);
    audio->Update(1.0f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());

    // The current track again: its fade-out is at once replaced by a fade-in from
    // silence, and it plays on from where it was.
    PlayFor(*b);
    const float at = b->GetPosition();
    EXPECT_GT(at, 0.0f);
    Require("am:PlayMusic('b', true)");
    EXPECT_TRUE(b->IsFadingIn());
    EXPECT_FALSE(b->IsFadingOut());
    EXPECT_FLOAT_EQ(b->GetAppliedVolume(), 0.0f);
    EXPECT_GE(b->GetPosition(), at);

    Require("am:PlayMusic('unknown', true) am:StopMusic('unknown', true)");
    EXPECT_EQ(audio->GetCurrentMusic().get(), b);
    Require("am:stopMusic('b', false) assert(not am:IsMusicPlaying('b'))");
    EXPECT_EQ(audio->GetCurrentMusic().get(), b);
}

// A fade-out cut short, by a stop without fade or by a pause, used to stay armed, so
// the next plain PlayMusic of that track faded it out and stopped it within a second.
TEST_F(AudioScriptTest, AFadeCutShortDoesNotComeBackOnTheNextPlay)
{
    ASSERT_TRUE(audio->Init());
    Require("am = GetAudioManager() LoadMusic('a', 'a.wav') LoadMusic('b', 'b.wav')");
    wf::AudioTrackImpl* a = Music("a");
    ASSERT_NE(a, nullptr);
    const char* cutShort[] = {"am:PlayMusic('b', false)", "am:pauseMusic('a')"};
    for (const char* cut : cutShort)
    {
        SCOPED_TRACE(cut);
        Require("am:PlayMusic('a', false) am:StopMusic('a', true)");
        EXPECT_TRUE(a->IsFadingOut());
        Require(cut);
        EXPECT_FALSE(a->IsPlaying());
        Require("am:PlayMusic('a', false)");
        for (int i = 0; i < 3; ++i)
            audio->Update(0.6f);
        EXPECT_TRUE(a->IsPlaying());
        EXPECT_FLOAT_EQ(a->GetAppliedVolume(), 1.0f);
    }
}

TEST_F(AudioScriptTest, PauseAndResumeMusicByName)
{
    ASSERT_TRUE(audio->Init());
    Require("am = GetAudioManager() LoadMusic('a', 'a.wav') am:PlayMusic('a', false)");
    wf::AudioTrackImpl* a = Music("a");
    ASSERT_NE(a, nullptr);
    PlayFor(*a);
    Require("am:pauseMusic('a') assert(not am:IsMusicPlaying('a'))");
    const float saved = a->GetPosition();
    EXPECT_GT(saved, 0.0f);
    Require("am:resumeMusic('a') assert(am:IsMusicPlaying('a'))");
    EXPECT_GE(a->GetPosition(), saved);
    Require("am:pauseMusic('never loaded') am:resumeMusic('never loaded')");
}

TEST_F(AudioScriptTest, WithoutASoundCardScriptsRunSilent)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ASSERT_FALSE(audio->Init());
    Require("am = GetAudioManager()\n"
            "assert(LoadSound('click', 'click.wav') == false and not LoadMusic('a', 'a.wav'))\n"
            "assert(not am:addVoice('v', 'b.wav'))\n"
            "am:PlaySound('click', false) am:PlayMusic('a', true) am:StopMusic('a', true)\n"
            "am:pauseMusic('a') am:resumeMusic('a') assert(not am:IsMusicPlaying('a'))\n"
            "SetSoundVolume(0.5) assert(GetSoundVolume() == 0.5)");
}

} // namespace
