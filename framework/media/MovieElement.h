#pragma once
// A cut-scene in the element tree: keeps a clock, asks its video clip for the
// picture due at that clock, uploads it into a video texture and draws that
// texture like a sprite. An optional sound file plays in the music group; when
// the sound runs ahead, the picture jumps forward to it (it never waits).
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/media/VideoClip.h"
#include "framework/scene/SpriteElement.h"

namespace pr
{
class VideoTexture;
}

namespace wf
{

class AudioTrack;

class MovieElement : public SpriteElement
{
public:
    // How far (seconds) the sound may run ahead before the picture jumps to it.
    static constexpr float kSoundLead = 0.05f;

    MovieElement();
    ~MovieElement() override;

    // Advances the clock and uploads the picture due; the children and the
    // animation are not updated.
    bool Update(float dt) override;
    void RenderSelf() override;
    // Pause and resume: the clock holds while paused, and the sound holds its
    // place with it, so that picture and sound go on together.
    void Stop() override;
    void Go() override;

    // Opens the movie (and the sound, when named) and starts from its first
    // picture. Ignored while playing, apart from the names being stored.
    void PlayMovie(const ph::string& movieFile, const ph::string& soundFile);
    void StopMovie();
    bool IsPlaying() const { return m_playing; }
    void SetRepeat(bool repeat) { m_repeat = repeat; }
    // The sound's volume, used at the next PlayMovie for the track's own
    // volume and at every update as the group factor: the sound plays at the
    // square of it.
    void setVolume(float volume) { m_volume = volume; }

    float GetClock() const { return m_clock; }
    pr::VideoTexture* GetVideoTexture() const { return m_videoTexture.get(); }
    AudioTrack* GetSoundTrack() const { return m_soundTrack.get(); }
    const ph::string& GetMovieName() const { return m_movieName; }
    const ph::string& GetSoundName() const { return m_soundName; }

protected:
    // A new opaque white texture of that size carrying the caller's
    // reference, or null: the renderer's.
    virtual pr::VideoTexture* NewVideoTexture(int width, int height);
    // The music-group track of the sound file (loaded under its own name), or null.
    virtual AudioTrack* FindSoundTrack(const ph::string& soundFile);

private:
    bool CreateVideoTexture();
    void ReleaseMovie();

    ph::Pointer<pr::VideoTexture> m_videoTexture;
    ph::Pointer<AudioTrack> m_soundTrack;
    bool m_playing;
    bool m_repeat; // stored for scripts; a movie plays once
    ph::string m_movieName;
    ph::string m_soundName;
    float m_clock;
    ph::Pointer<VideoClip> m_clip;
    float m_volume;
};

} // namespace wf
