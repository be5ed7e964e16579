#pragma once
// One mouse cursor of the game: a named frame animation that the engine draws
// at the mouse position (its hot spot is the click point), the rotation of that
// drawing, and the system icon shown when Windows draws the cursor instead.
// The application holds the current cursor and picks how it is shown.
#include "foundation/Pointer.h"
#include "foundation/RefCounter.h"
#include "foundation/String.h"
#include "platform/win32/Win32Types.h"
#include "render/Animation.h"

#include <cstdint>

namespace wf
{

// How the application shows the current cursor.
enum ECursorDisplayMode
{
    CursorHidden = 0,          // no cursor at all
    CursorSoftware = 1,        // the cursor's animation drawn by the engine, the system cursor hidden
    CursorSystem = 2,          // the system arrow
    CursorSystemIcon = 3,      // the system cursor showing the cursor's icon
    CursorSystemWithBadge = 4, // the system arrow with the cursor's animation as a small badge beside it
};

class Cursor : public ph::RefCounter
{
public:
    enum
    {
        // Drawn as a badge beside the system arrow in CursorSystemWithBadge.
        FlagBadge = 1
    };

    // No name, no animation, no rotation, the badge flag set and the system
    // arrow as icon.
    Cursor();
    ~Cursor() override;

    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // A new cursor named `name` whose animation is the whole image of the
    // texture `textureName`, its creation reference handed to the current
    // autorelease pool. Null when either name is empty. A texture that cannot
    // be found still gives a cursor, logged, that draws nothing.
    static Cursor* CreateByTextureName(const ph::string& name, const ph::string& textureName);

    // The software cursor of `cursor` for the display mode, at the mouse
    // position (x, y) in logical units. Only CursorSoftware and
    // CursorSystemWithBadge draw anything; a null cursor, or one without a
    // textured animation, draws nothing.
    static void Draw(ECursorDisplayMode mode, Cursor* cursor, float x, float y);

    const ph::string& GetName() const { return m_name; }
    void SetName(const ph::string& name) { m_name = name; }

    pr::Animation* GetAnimation() const { return m_animation.get(); }
    // Retained; null allowed.
    void SetAnimation(pr::Animation* animation) { m_animation = animation; }

    float GetAngle() const { return m_angle; }
    // Radians. A value that is not finite would put the drawing nowhere; it is
    // refused with a log line and the angle stays.
    void SetAngle(float radians);

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

    HCURSOR GetIcon() const { return m_icon; }

private:
    uint32_t m_flags;
    ph::Pointer<pr::Animation> m_animation;
    HCURSOR m_icon;
    ph::string m_name;
    float m_angle;
};

} // namespace wf
