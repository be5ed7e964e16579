/*
 * Keeps an element's position, scale, centre, angle and opacity, and turns them into matrices on
 * demand. Setters store a value and call a change hook; the geometric hooks mark the transform
 * dirty, and UpdateTransform later rebuilds what is needed, parents first, once per frame stamp.
 * The transform parent is the linked element if there is one, otherwise the tree parent. Each link
 * is recorded at both ends, so that either element can be destroyed first.
 */
#include "framework/scene/Element.h"

#include "foundation/Log.h"

#include <algorithm>

namespace wf
{

namespace
{

// Not a number counts as below the range: every draw turns opacity into an
// alpha byte, and a NaN there has no integer value.
float Clamp01(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

} // namespace

Element::Element()
    : m_transformStamp(0), m_flags(0), m_position(0, 0), m_scale(1, 1), m_center(0, 0), m_angle(0),
      m_opacity(1), m_transparency(1), m_link(nullptr), m_updatingTransform(false)
{
    m_element = this;
}

Element::~Element()
{
    SetLinkField(nullptr);
    std::vector<Element*> linked;
    // Followers still point here and would be left dangling. Once cleared, each falls back to its
    // tree parent for its transform.
    linked.swap(m_linkedFrom);
    for (Element* follower : linked)
        follower->m_link = nullptr;
    // What is left of the node from here on is no element.
    m_element = nullptr;
}

Element* Element::GetParentElement() const
{
    return m_parent ? m_parent->AsElement() : nullptr;
}

Element* Element::GetTransformParent() const
{
    return m_link ? m_link : GetParentElement();
}

bool Element::UpdateTransform(unsigned stamp)
{
    // The second test ends the recursion if the parent chain comes back to an element whose update
    // is still running.
    if (m_transformStamp == stamp || m_updatingTransform)
        return false;
    m_updatingTransform = true;

    Element* parent = GetTransformParent();
    bool parentChanged = false;
    if (parent)
    {
        parent->UpdateTransform(stamp);
        // The stamp is compared instead of using the call's result: for the second child of a
        // changed parent the call returns false, since the first child already updated it, yet the
        // stamp still shows the change.
        parentChanged = parent->m_transformStamp == stamp;
    }

    if (m_transformDirty)
    {
        m_transformStamp = stamp;
        // The order matters: the centre moves to the origin, then scale and rotation act about it,
        // then the position is added. With centre (10,0), scale 2, angle 0 and position (100,50),
        // the point (15,0) goes to (5,0), (10,0) and finally (110,50).
        ph::AffineTransform local;
        if (m_center.x != 0.0f || m_center.y != 0.0f)
            ph::ConcatTransform(local, ph::AffineTransform::Translation(-m_center.x, -m_center.y));
        if (m_scale.x != 1.0f || m_scale.y != 1.0f)
            ph::ConcatTransform(local, ph::AffineTransform::Scale(m_scale.x, m_scale.y));
        if (m_angle != 0.0f)
            ph::RotateTransform(local, m_angle);
        if (m_position.x != 0.0f || m_position.y != 0.0f)
            ph::ConcatTransform(local, ph::AffineTransform::Translation(m_position.x, m_position.y));
        m_localMatrix = local;
    }
    else if (!parentChanged)
    {
        // Done for this frame and unchanged: a later call in the same frame may
        // look again, and children see no change here.
        m_transformStamp = stamp - 1;
        m_updatingTransform = false;
        return false;
    }

    m_worldMatrix = m_localMatrix;
    if (parent)
        ph::ConcatTransform(m_worldMatrix, parent->m_worldMatrix);
    m_transformDirty = false;
    m_transformStamp = stamp;
    m_updatingTransform = false;
    return true;
}

bool Element::HitTest(ph::Vector<float>)
{
    return false;
}

void Element::OnPositionChanged(const ph::Vector<float>&)
{
    // An override that neither calls this nor marks the transform dirty itself leaves the old
    // matrix in use.
    MarkTransformDirty();
}

void Element::OnOpacityChanged(float) {}

void Element::OnScaleChanged(const ph::Vector<float>&)
{
    MarkTransformDirty();
}

void Element::OnCenterChanged(const ph::Vector<float>&)
{
    MarkTransformDirty();
}

void Element::OnAngleChanged(float)
{
    MarkTransformDirty();
}

void Element::SetPosition(const ph::Vector<float>& position)
{
    if (position == m_position)
        return;
    const ph::Vector<float> old = m_position;
    m_position = position;
    // The hook runs after the store, so it finds the new value in the member and the old one in
    // its argument.
    OnPositionChanged(old);
}

void Element::SetScaleVector(const ph::Vector<float>& scale)
{
    if (scale == m_scale)
        return;
    const ph::Vector<float> old = m_scale;
    m_scale = scale;
    OnScaleChanged(old);
}

void Element::SetCenter(const ph::Vector<float>& center)
{
    if (center == m_center)
        return;
    const ph::Vector<float> old = m_center;
    m_center = center;
    OnCenterChanged(old);
}

void Element::SetAngle(float radians)
{
    if (radians == m_angle)
        return;
    const float old = m_angle;
    m_angle = radians;
    OnAngleChanged(old);
}

void Element::SetOpacity(float opacity)
{
    opacity = Clamp01(opacity);
    // Compared after clamping: setting 1.5 on an element already at 1 is no change and calls no
    // hook.
    if (opacity == m_opacity)
        return;
    const float old = m_opacity;
    m_opacity = opacity;
    OnOpacityChanged(old);
}

void Element::SetTransparency(float transparency)
{
    // A second opacity factor in spite of its name: 1 leaves the element as it is, 0 hides it. No
    // hook is called.
    m_transparency = Clamp01(transparency);
}

float Element::GetWorldOpacity() const
{
    float opacity = m_opacity * m_transparency;
    if (GetIgnoresParentOpacity())
        return opacity;
    // Iterative, so that a deep tree costs no stack.
    for (const Element* node = this; !node->GetIgnoresParentOpacity();)
    {
        // Opacity follows the tree and not the link. A parent that ignores its own parent's
        // opacity still contributes its factors, and the walk ends there. Own opacity 0.5 under a
        // parent with 0.8 and transparency 0.5 gives 0.2.
        const Element* parent = node->GetParentElement();
        if (!parent)
            break;
        opacity *= parent->m_opacity * parent->m_transparency;
        node = parent;
    }
    return opacity;
}

bool Element::LinkWouldLoop(const Element* link) const
{
    // Follows the transform chain the new link would start, bounded in case
    // another part of it loops already.
    size_t steps = 0;
    for (const Element* node = link; node; node = node->GetTransformParent())
    {
        // An element linked to itself is caught on the first step. A chain of more than 100000
        // elements counts as a loop too.
        if (node == this || ++steps > 100000)
            return true;
    }
    return false;
}

void Element::SetLinkField(Element* link)
{
    if (link == m_link)
        return;
    if (m_link)
    {
        std::vector<Element*>& from = m_link->m_linkedFrom;
        // Relies on this element standing exactly once in the target's list, which holds because
        // links are added and removed only here and in the destructor.
        from.erase(std::find(from.begin(), from.end(), this));
    }
    m_link = link;
    if (m_link)
        m_link->m_linkedFrom.push_back(this);
}

void Element::LinkTo(Element* link)
{
    if (link && LinkWouldLoop(link))
    {
        LOG(1) << "Element: a link that leads back to the element itself was refused";
        return;
    }
    SetLinkField(link);
}

void Element::linkWithoutOffset(Element* link)
{
    if (!link)
    {
        LinkTo(nullptr);
        return;
    }
    if (LinkWouldLoop(link))
    {
        LOG(1) << "Element: a link that leads back to the element itself was refused";
        return;
    }
    SetLinkField(link);
    // Re-expresses the position relative to the link. Position (120,50) with the link at (100,40)
    // and its centre at (10,10) becomes (30,20); a link with angle 0 and scale 1 maps that back to
    // (120,50).
    m_position = ph::Vector<float>(link->m_center.x + (m_position.x - link->m_position.x),
                                   link->m_center.y + (m_position.y - link->m_position.y));
    m_angle = m_angle - link->m_angle;
    m_scale = ph::Vector<float>(m_scale.x / link->m_scale.x, m_scale.y / link->m_scale.y);
    // The fields above are written directly, so no change hook has marked the transform.
    m_transformDirty = true;
}

bool ElementHitTestPredicate::operator()(Element* element) const
{
    // The tests run left to right: null never matches, and HitTest is not called on an element
    // that ignores the mouse.
    return element && !element->GetIgnoresMouse() && element->HitTest(ph::Vector<float>(x, y));
}

} // namespace wf
