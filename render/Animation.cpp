/*
 * Shows one cell of the texture at a time by moving the sprite's texture coordinates. Update runs
 * the play state through StepAnimation and gives a changed frame to SetFrame, which wraps it,
 * finds its cell and sets the coordinates; Play, SetMode and SetTextureRect go through SetFrame
 * too. Without a texture, SetFrame changes nothing.
 */
#include "render/Animation.h"

#include "render/AnimationTiming.h"
#include "render/Texture.h"

namespace pr
{

Animation::Animation(int frames, float fps, Texture* texture, float x, float y, float width, float height)
    : Sprite(texture, x, y, width, height), m_playing(false), m_direction(1),
      m_frameTime(fps == 0.0f ? 1.0f : 1.0f / fps), m_time(0), m_mode(ModeLoop),
      m_frameCount(frames < 1 ? 1 : frames), m_frame(-1)
{
    SetHotSpot(width / 2, height / 2);
    SetFrame(0);
}

Animation::Animation(const ph::string& textureName)
    : Sprite(textureName), m_playing(false), m_direction(1), m_frameTime(1.0f), m_time(0), m_mode(ModeLoop),
      m_frameCount(1), m_frame(-1)
{
}

void Animation::Play()
{
    m_time = 0;
    m_playing = true;
    m_direction = (m_mode & ModeReverse) ? -1 : 1;
    SetFrame(m_direction < 0 ? m_frameCount - 1 : 0);
}

void Animation::SetMode(int mode)
{
    m_mode = mode;
    m_direction = (mode & ModeReverse) ? -1 : 1;
    if (m_texture)
        SetFrame(m_direction < 0 ? m_frameCount - 1 : 0);
}

void Animation::SetFrame(int n)
{
    if (!m_texture)
        return;
    m_frame = WrapFrame(n, m_frameCount);
    int column = 0, row = 0;
    FrameCell(m_frame, static_cast<float>(m_texture->GetImageWidth()), m_width, column, row);
    // Columns come from the image width, but coordinates divide by the surface width, which can be
    // larger. With 64-wide cells in a 256-wide image, frame 5 is column 1; on a 512-wide surface
    // with m_texX 0, uLeft is 0.125.
    const float uLeft = (column * m_width + m_texX) / m_surfaceWidth;
    const float vTop = (row * m_height + m_texY) / m_surfaceHeight;
    SetTextureCoords(uLeft, vTop, uLeft + m_width / m_surfaceWidth, vTop + m_height / m_surfaceHeight);
}

void Animation::SetTextureRect(float x, float y, float width, float height)
{
    Sprite::SetTextureRect(x, y, width, height);
    SetFrame(m_frame);
}

void Animation::Update(float dt)
{
    if (!m_playing)
        return;
    AnimationPlayState state{m_playing, m_direction, m_time, m_frame};
    const int f = StepAnimation(m_mode, m_frameCount, m_frameTime, dt, state);
    m_playing = state.playing;
    m_direction = state.direction;
    m_time = state.time;
    // A looping mode can step past either end; SetFrame wraps m_frameCount to 0 and -1 to the last
    // frame.
    if (f != m_frame)
        SetFrame(f);
}

} // namespace pr
