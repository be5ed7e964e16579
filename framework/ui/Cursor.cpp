#include "framework/ui/Cursor.h"

#include "foundation/Log.h"
#include "platform/win32/Win32Input.h"

#include <cmath>

namespace wf
{

namespace
{

// The badge sits below and to the right of the arrow's tip, at a little over
// two thirds of the cursor's size, so that the arrow stays readable.
const float kBadgeOffsetX = 20.0f;
const float kBadgeOffsetY = 15.0f;
const float kBadgeScale = 0.7f;

} // namespace

// The badge flag starts set: a cursor shown in the badge mode should show its
// badge unless someone turns it off.
Cursor::Cursor() : m_flags(FlagBadge), m_icon(LoadCursorA(nullptr, IDC_ARROW)), m_angle(0.0f) {}

Cursor::~Cursor() = default;

Cursor* Cursor::CreateByTextureName(const ph::string& name, const ph::string& textureName)
{
    if (name.empty() || textureName.empty())
        return nullptr;
    const ph::Pointer<pr::Animation> animation(new pr::Animation(textureName), ph::Adopt);
    if (!animation->GetTexture())
        LOG(1) << "Cursor " << name << ": texture " << textureName << " not found; the cursor draws nothing";
    Cursor* cursor = new Cursor();
    cursor->SetName(name);
    cursor->SetAnimation(animation.get());
    cursor->Autorelease();
    return cursor;
}

void Cursor::SetAngle(float radians)
{
    if (!std::isfinite(radians))
    {
        LOG(1) << "Cursor " << m_name << ": angle " << radians << " is not a finite number; the angle stays "
               << m_angle;
        return;
    }
    m_angle = radians;
}

void Cursor::Draw(ECursorDisplayMode mode, Cursor* cursor, float x, float y)
{
    // Without a texture the animation is a bare white rectangle: nothing a
    // user should see under the mouse.
    if (!cursor || !cursor->m_animation || !cursor->m_animation->GetTexture())
        return;
    pr::Animation* animation = cursor->m_animation.get();
    switch (mode)
    {
    case CursorSoftware:
        animation->RenderEx(x, y, cursor->m_angle, 1.0f, 1.0f);
        break;
    case CursorSystemWithBadge:
        if (cursor->m_flags & FlagBadge)
            animation->RenderEx(x + kBadgeOffsetX, y + kBadgeOffsetY, cursor->m_angle, kBadgeScale,
                                kBadgeScale);
        break;
    default:
        break;
    }
}

} // namespace wf
