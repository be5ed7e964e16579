// The movie element: pictures by the clock on its video texture, drawing,
// sound synchronisation, pause and resume, failures, and its script class.
#include "framework/media/MovieElement.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/LuaApi.h"
#include "framework/media/AudioTrack.h"
#include "framework/media/MovieElementLuaApi.h"
#include "framework/scene/CompositeObject.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/scene/SpriteElementLuaApi.h"
#include "framework/script/ScriptHost.h"
#include "render/SpriteLuaApi.h"
#include "render/VideoFrame.h"
#include "tests/framework/TheoraTestMovies.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace movie_test;

namespace
{

// A video texture in memory: B, G, R, A bytes, created opaque white; uploads
// convert as the device texture does.
class MemoryVideoTexture : public pr::VideoTexture
{
public:
    MemoryVideoTexture(int width, int height) : pixels(static_cast<size_t>(width) * height * 4, 0xFF)
    {
        m_imageWidth = m_surfaceWidth = width;
        m_imageHeight = m_surfaceHeight = height;
    }
    IDirect3DTexture8* GetHandle() override { return reinterpret_cast<IDirect3DTexture8*>(this); }
    IDirect3DTexture8* GetNativeTexture() override { return GetHandle(); }
    void* Lock(const pr::TextureRect*, int) override { return pixels.data(); }
    void Unlock() override {}
    bool TestAlpha(int, int, unsigned) override { return true; }
    void Bind() override {}
    void GenerateAlphaTestCache(unsigned) override {}
    void UploadVideoFrame(const ph::Data<unsigned int>* frame) override
    {
        ++uploads;
        pr::ConvertVideoFrame(frame->buffer, static_cast<size_t>(frame->count), m_imageWidth, m_imageHeight,
                              pixels.data(), m_surfaceWidth);
    }
    int Blue(int x, int y) const { return pixels[(static_cast<size_t>(y) * m_surfaceWidth + x) * 4]; }

    std::vector<unsigned char> pixels;
    int uploads = 0;
};

// A sound whose position the test sets.
class ScriptedTrack : public wf::AudioTrack
{
public:
    ScriptedTrack() : wf::AudioTrack("sound.wav") {}
    void Play() override
    {
        ++plays;
        playing = true;
    }
    bool IsPlaying() override { return playing; }
    void Pause() override
    {
        ++pauses;
        playing = false;
    }
    void Stop() override
    {
        ++stops;
        playing = false;
        position = 0;
    }
    void Update(float dt, float groupVolume) override
    {
        lastDt = dt;
        streamVolume = m_volume * groupVolume;
    }
    float GetPosition() override { return position; }

    float position = 0, lastDt = -1, streamVolume = -1;
    int plays = 0, pauses = 0, stops = 0;
    bool playing = false;
};

class TestMovie : public wf::MovieElement
{
public:
    MemoryVideoTexture* texture = nullptr;
    ScriptedTrack* track = nullptr; // handed out when the sound is asked for
    bool textureFails = false;
    ph::string askedSound;

protected:
    pr::VideoTexture* NewVideoTexture(int width, int height) override
    {
        texture = textureFails ? nullptr : new MemoryVideoTexture(width, height);
        return texture;
    }
    wf::AudioTrack* FindSoundTrack(const ph::string& soundFile) override
    {
        askedSound = soundFile;
        return track;
    }
};

// Blue of a studio-range grey of luma y, as the upload converts it.
int StudioGrey(int y)
{
    const int v = (298 * (y - 16) + 128) >> 8;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

class MovieElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineContext::logVerbosity = 1;
        folder.Write("movie.ogv", FlatMovie(30));
        folder.Write("sound_only.ogg",
                     sample_movie::Multiplex({sample_movie::OtherStream(2, "\x01vorbis", 4)}));
        track = ph::Pointer<ScriptedTrack>(new ScriptedTrack(), ph::Adopt);
    }
    void TearDown() override { EngineContext::logVerbosity = 0; }

    // The frame index the texture shows: the one whose grey is nearest.
    int Shows() const
    {
        const int blue = movie->texture->Blue(32, 24);
        int best = -1, bestError = 256;
        for (int i = 0; i < 30; ++i)
            if (std::abs(StudioGrey(LumaOf(i)) - blue) < bestError)
            {
                best = i;
                bestError = std::abs(StudioGrey(LumaOf(i)) - blue);
            }
        return best;
    }

    testing_support::TestLog log;
    testing_support::TempFolder folder{true};
    ph::AutoreleasePool pool;
    rendertest::RecordingEngine engine;
    ph::Pointer<TestMovie> movie{new TestMovie(), ph::Adopt};
    ph::Pointer<ScriptedTrack> track;
};

} // namespace

TEST_F(MovieElementTest, PicturesReachTheTextureByTheClockAndDrawLikeASprite)
{
    EXPECT_TRUE(movie->GetHitTestBoundsOnly());
    movie->PlayMovie("movie.ogv", "");
    ASSERT_TRUE(movie->IsPlaying());
    ASSERT_NE(movie->texture, nullptr);
    EXPECT_EQ(movie->GetVideoTexture(), movie->texture);
    EXPECT_EQ(movie->GetCenter(), ph::Vector<float>(32, 24)); // the picture's centre
    EXPECT_EQ(movie->texture->Blue(5, 5), 0xFF);              // white until the first update

    // Frame 0 is never shown: the texture stays white through its period.
    movie->Update(0.0f);
    movie->Update(0.03f);
    EXPECT_EQ(movie->texture->uploads, 0);
    EXPECT_EQ(movie->texture->Blue(5, 5), 0xFF);
    movie->Update(0.02f);
    EXPECT_EQ(Shows(), 1);
    EXPECT_EQ(movie->texture->uploads, 1);
    movie->Update(0.95f);
    EXPECT_NEAR(movie->GetClock(), 1.0f, 1e-6);
    EXPECT_EQ(Shows(), 11); // a long step: the newest queued picture (2..11 were queued)
    for (int i = 0; i < 100; ++i)
        movie->Update(0.04f);
    EXPECT_EQ(Shows(), 29); // the last picture stays, and the movie stays playing
    EXPECT_TRUE(movie->IsPlaying());

    movie->SetXY(100, 50);
    movie->SetOpacity(0.5f);
    movie->Render(1);
    ASSERT_EQ(engine.quads.size(), 1u);
    const engQuad& q = engine.quads[0];
    EXPECT_EQ(q.tex, movie->texture->GetHandle());
    EXPECT_EQ(q.v[0].x, 68);
    EXPECT_EQ(q.v[0].y, 26);
    EXPECT_EQ(q.v[2].x, 132);
    EXPECT_EQ(q.v[2].y, 74);
    for (const engVertex& v : q.v)
        EXPECT_EQ(v.col, 0x7FFFFFFFu);

    movie->StopMovie();
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movie->GetVideoTexture(), nullptr);
    engine.quads.clear();
    movie->Render(2);
    EXPECT_TRUE(engine.quads.empty());
}

TEST_F(MovieElementTest, AFrameShowsInTheUpdateThatReachesItsStart)
{
    movie->PlayMovie("movie.ogv", "");
    ASSERT_TRUE(movie->IsPlaying());
    movie->Update(0.0f);
    movie->Update(0.04f); // frame 1 starts at exactly 0.04 s at 25 a second
    EXPECT_EQ(Shows(), 1);
    movie->Update(0.04f);
    EXPECT_EQ(Shows(), 2);
}

TEST_F(MovieElementTest, TheClockJumpsToASoundThatRunsAheadAndNeverWaits)
{
    movie->track = track.get();
    movie->setVolume(0.5f);
    movie->PlayMovie("movie.ogv", "sound.wav");
    ASSERT_TRUE(movie->IsPlaying());
    EXPECT_EQ(movie->askedSound, "sound.wav");
    EXPECT_EQ(movie->GetSoundTrack(), track.get());
    EXPECT_EQ(track->plays, 1);
    EXPECT_FALSE(track->GetRepeat());
    EXPECT_FLOAT_EQ(track->GetVolume(), 0.5f);

    struct Step
    {
        float dt, soundPosition, clock;
    };
    const Step steps[] = {
        {0.1f, 0.3f, 0.3f},  // 0.2 s ahead: jump
        {0.1f, 0.44f, 0.4f}, // 0.04 s ahead: no jump
        {0.1f, 0.2f, 0.5f},  // behind: the picture does not wait
        {0.1f, 0.651f, 0.651f},
    };
    for (const Step& s : steps)
    {
        track->position = s.soundPosition;
        movie->Update(s.dt);
        EXPECT_NEAR(movie->GetClock(), s.clock, 1e-5) << s.soundPosition;
    }
    EXPECT_EQ(track->lastDt, 0.0f);
    EXPECT_FLOAT_EQ(track->streamVolume, 0.25f); // the volume twice over
    EXPECT_EQ(Shows(), 16);

    // A later volume reaches the group factor only.
    movie->setVolume(1.0f);
    movie->Update(0.01f);
    EXPECT_FLOAT_EQ(track->GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(track->streamVolume, 0.5f);

    movie->StopMovie();
    EXPECT_EQ(track->stops, 1);
    EXPECT_EQ(movie->GetSoundTrack(), nullptr);
}

TEST_F(MovieElementTest, PauseHoldsTheClockAndTheSoundInPlace)
{
    movie->track = track.get();
    movie->PlayMovie("movie.ogv", "sound.wav");
    ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    parent->Add(movie.get());
    parent->Update(0.2f);
    EXPECT_FLOAT_EQ(movie->GetClock(), 0.2f);

    movie->Stop();
    movie->Stop();
    EXPECT_TRUE(movie->IsPaused());
    EXPECT_EQ(track->pauses, 1);
    EXPECT_EQ(track->stops, 0); // a stop would rewind the sound
    parent->Update(0.5f);
    EXPECT_FLOAT_EQ(movie->GetClock(), 0.2f);

    movie->Go();
    movie->Go();
    EXPECT_FALSE(movie->IsPaused());
    EXPECT_EQ(track->plays, 2); // the start, and once on resuming
    parent->Update(0.1f);
    EXPECT_FLOAT_EQ(movie->GetClock(), 0.3f);
    parent->Remove(movie.get());
}

TEST_F(MovieElementTest, AMovieThatCannotPlayLeavesTheElementIdle)
{
    movie->track = track.get();
    movie->PlayMovie("missing.ogv", "sound.wav");
    EXPECT_FALSE(movie->IsPlaying());
    movie->PlayMovie("sound_only.ogg", "sound.wav");
    EXPECT_FALSE(movie->IsPlaying());
    movie->textureFails = true;
    movie->PlayMovie("movie.ogv", "sound.wav");
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(track->plays, 0); // no sound for a movie that cannot be shown
    EXPECT_EQ(movie->GetMovieName(), "movie.ogv");
    movie->Update(0.5f);
    movie->Render(1);
    EXPECT_TRUE(engine.quads.empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("WARN : Can't open movie file: missing.ogv"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: Theora stream not found in file: sound_only.ogg"), std::string::npos) << text;
    EXPECT_NE(text.find("WARN : Can't create the picture of movie file: movie.ogv"), std::string::npos)
        << text;

    // A sound that cannot be loaded: the picture runs on frame time alone.
    movie->textureFails = false;
    movie->track = nullptr;
    movie->PlayMovie("movie.ogv", "missing.wav");
    ASSERT_TRUE(movie->IsPlaying());
    // Asked again while playing: only the names change.
    movie->PlayMovie("other.ogv", "other.wav");
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(movie->GetMovieName(), "other.ogv");
    EXPECT_EQ(movie->GetSoundName(), "other.wav");
    movie->Update(0.09f);
    EXPECT_EQ(Shows(), 2);
    // A step that is not a number does not stop the clock for good.
    movie->Update(std::nanf(""));
    movie->Update(0.04f);
    EXPECT_NEAR(movie->GetClock(), 0.13f, 1e-5);
}

TEST_F(MovieElementTest, ScriptsCreateMoviesThatTheyOwnUntilTheTreeTakesThem)
{
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    lua_State* L = host->GetState();
    RegisterObjectLuaApi(L);
    RegisterCompositeObjectLuaApi(L);
    RegisterElementLuaApi(L);
    RegisterSpriteLuaApi(L);
    RegisterSpriteElementLuaApi(L);
    RegisterMovieElementLuaApi(L);
    ph::Pointer<wf::CompositeObject> parent(new wf::CompositeObject(), ph::Adopt);
    luabind::globals(L)["parent"] = parent.get();

    EXPECT_TRUE(host->DoString("m = CreateMovie()\n"
                               "assert(not m:IsPlaying() and m:GetHitTestBoundsOnly())\n"
                               "m:SetRepeat(true) m:setVolume(0.5) m:SetXY(3, 4)\n"
                               "parent:Add(m)\n"
                               "m:PlayMovie('missing.ogv', '')\n"
                               "m:PlayMovie('movie.ogv', '')\n" // no renderer here: no picture
                               "m:StopMovie() assert(not m:IsPlaying())\n"))
        << log.Text();
    const std::string text = log.Text();
    EXPECT_NE(text.find("WARN : Can't open movie file: missing.ogv"), std::string::npos) << text;
    EXPECT_NE(text.find("WARN : Can't create the picture of movie file: movie.ogv"), std::string::npos)
        << text;
    EXPECT_FALSE(host->DoString("local x = MovieElement()")); // only the factory makes them
    EXPECT_NE(log.Text().find("MovieElement has no constructor: use CreateMovie"), std::string::npos);
    ASSERT_EQ(parent->GetChildCount(), 1u);
    // The script value holds the creation reference, the tree its own; a
    // reference that no one held would outlive both (the leak check sees it).
    wf::Object* child = parent->GetChildAt(0);
    EXPECT_EQ(child->GetRefCount(), 2);
    EXPECT_TRUE(host->DoString("m = nil collectgarbage()"));
    EXPECT_EQ(child->GetRefCount(), 1);
    host->DoString("parent = nil collectgarbage()");
}
