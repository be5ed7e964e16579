#include "framework/ui/ProgressBar.h"

#include "foundation/Log.h"

namespace wf
{

ProgressBar::ProgressBar() : m_value(0), m_verticalMargin(0), m_horizontalMargin(0) {}

ProgressBar::~ProgressBar() {}

void ProgressBar::SetValue(float value)
{
    // Written so that NaN lands on 0.
    value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    if (value != m_value)
        m_value = value;
}

ph::Pointer<pr::Animation> ProgressBar::MakeTexture(const char* owner, const ph::string& textureName)
{
    if (textureName.empty())
        return ph::Pointer<pr::Animation>();
    ph::Pointer<pr::Animation> animation(new pr::Animation(textureName), ph::Adopt);
    if (!animation->GetTexture())
        LOG(1) << owner << ": texture \"" << textureName << "\" not found; it is not drawn";
    return animation;
}

void ProgressBar::SetBackgroundTexture(const ph::string& textureName)
{
    m_backgroundTexture = MakeTexture("ProgressBar", textureName);
}

void ProgressBar::SetProgressTexture(const ph::string& textureName)
{
    m_progressTexture = MakeTexture("ProgressBar", textureName);
}

void ProgressBar::RenderBar(const ph::Rect_t<float>& r, float opacity)
{
    if (Drawable(m_progressTexture.get()))
    {
        const float x = r.origin.x + m_horizontalMargin / 2, width = r.size.x - m_horizontalMargin;
        const float y = r.origin.y + m_verticalMargin / 2, height = r.size.y - m_verticalMargin;
        m_progressTexture->RenderStretchWithAlpha(x, y, x + m_value * width, y + height, opacity);
    }
    // Drawn after the progress, so over it.
    if (Drawable(m_backgroundTexture.get()))
        m_backgroundTexture->RenderStretchWithAlpha(r.origin.x, r.origin.y, r.origin.x + r.size.x,
                                                    r.origin.y + r.size.y, opacity);
}

void ProgressBar::RenderSelf()
{
    BeginClip();
    RenderBar(GetDrawnRect(), GetWorldOpacity());
    EndClip();
}

} // namespace wf
