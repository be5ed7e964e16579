#pragma once
// A value between 0 and 1 shown as a progress texture stretched over the
// filled part of the control's rectangle, under a background texture that
// covers all of it.
#include "foundation/Pointer.h"
#include "framework/ui/GUIControl.h"
#include "render/Animation.h"

namespace wf
{

class ProgressBar : public GUIControl
{
public:
    ProgressBar();
    ~ProgressBar() override;

    void RenderSelf() override;

    float GetValue() const { return m_value; }
    // Clamped to [0, 1]; a value that is not a number counts as 0.
    void SetValue(float value);
    float GetProgress() const { return m_value; }
    void SetProgress(float value) { SetValue(value); }

    // Total insets of the progress texture, half on each side.
    float GetVerticalMargin() const { return m_verticalMargin; }
    void SetVerticalMargin(float margin) { m_verticalMargin = margin; }
    float GetHorizontalMargin() const { return m_horizontalMargin; }
    void SetHorizontalMargin(float margin) { m_horizontalMargin = margin; }

    // The whole image of the named texture. An empty name clears the slot; a
    // texture that cannot be found is logged and draws nothing.
    void SetBackgroundTexture(const ph::string& textureName);
    void SetProgressTexture(const ph::string& textureName);
    // Retained; null clears.
    void SetBackgroundTexture(pr::Animation* animation) { m_backgroundTexture = animation; }
    void SetProgressTexture(pr::Animation* animation) { m_progressTexture = animation; }
    pr::Animation* GetBackgroundTexture() const { return m_backgroundTexture.get(); }
    pr::Animation* GetProgressTexture() const { return m_progressTexture.get(); }

protected:
    // The progress and background textures, clipped; the caller's A is the
    // effective opacity.
    void RenderBar(const ph::Rect_t<float>& drawn, float opacity);
    // Null for an empty name; otherwise the animation, logged when its texture
    // is missing.
    static ph::Pointer<pr::Animation> MakeTexture(const char* owner, const ph::string& textureName);
    // Whether the animation has an image to draw.
    static bool Drawable(const pr::Animation* animation) { return animation && animation->GetTexture(); }

    float m_value;
    float m_verticalMargin;
    float m_horizontalMargin;
    ph::Pointer<pr::Animation> m_backgroundTexture;
    ph::Pointer<pr::Animation> m_progressTexture;
};

} // namespace wf
