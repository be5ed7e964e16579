/*
 * Sets a clipper's rectangle and on/off bit together; copying takes over only the ClippingOn bit,
 * so other bits in m_flags survive.
 */
#include "render/RenderClipper.h"

namespace pr
{

void RenderClipper::SetClippingRect(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_flags |= ClippingOn;
}

void RenderClipper::AssignClippingRect(const RenderClipper& other)
{
    m_flags = (m_flags & ~ClippingOn) | (other.m_flags & ClippingOn);
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
}

} // namespace pr
