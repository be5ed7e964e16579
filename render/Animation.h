#pragma once
// A sprite that steps through equally sized frames laid out on its texture:
// cells of the rectangle's size, left to right, then top to bottom.
#include "render/Sprite.h"

namespace pr
{

class Animation : public Sprite
{
public:
    // Mode bits.
    enum
    {
        ModeReverse = 1,
        ModePingPong = 2,
        ModeLoop = 4
    };

    // `frames` frames of the rectangle's size at `fps` frames a second, hot
    // spot at the rectangle's centre, frame 0 shown, not playing.
    Animation(int frames, float fps, Texture* texture, float x, float y, float width, float height);
    // The whole image of the named texture as one frame; no frame shown yet (-1).
    explicit Animation(const ph::string& textureName);

    void Play();
    void Stop() { m_playing = false; }
    void Resume() { m_playing = true; }
    bool IsPlaying() const { return m_playing; }

    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // Frame n, wrapped into the frame count; needs a texture.
    void SetFrame(int n);
    int GetFrame() const { return m_frame; }
    // Sets the count only (at least 1); the frame shown stays.
    void SetFrames(int n) { m_frameCount = n < 1 ? 1 : n; }
    int GetFrames() const { return m_frameCount; }
    void SetSpeed(float fps) { m_frameTime = 1.0f / fps; }
    float GetSpeed() const { return 1.0f / m_frameTime; }
    void SetTextureRect(float x, float y, float width, float height) override;
    void Rewind(bool toEnd) { SetFrame(toEnd ? m_frameCount - 1 : 0); }

    // Advances a playing animation by dt seconds.
    void Update(float dt);

private:
    bool m_playing;
    signed char m_direction;
    float m_frameTime;
    float m_time;
    int m_mode;
    int m_frameCount;
    int m_frame;
};

} // namespace pr
