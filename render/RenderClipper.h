#pragma once
// An optional clip rectangle, in logical layout units, carried by the GUI
// controls and composition sequences that draw clipped.

namespace pr
{

class RenderClipper
{
public:
    enum
    {
        ClippingOn = 1
    };

    RenderClipper() : m_flags(0), m_x(0), m_y(0), m_width(0), m_height(0) {}
    virtual ~RenderClipper() {}

    // Stores the rectangle and turns clipping on.
    void SetClippingRect(int x, int y, int width, int height);
    // Turns clipping off; the rectangle is kept.
    void ResetClippingRect() { m_flags &= ~ClippingOn; }
    // Takes the other clipper's on/off bit and rectangle.
    void AssignClippingRect(const RenderClipper& other);

    bool IsClipping() const { return (m_flags & ClippingOn) != 0; }
    int GetClipFlags() const { return m_flags; }
    int GetClipX() const { return m_x; }
    int GetClipY() const { return m_y; }
    int GetClipWidth() const { return m_width; }
    int GetClipHeight() const { return m_height; }

protected:
    int m_flags;
    int m_x, m_y, m_width, m_height;
};

} // namespace pr
