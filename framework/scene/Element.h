#pragma once
// The positioned node of the scene tree: a composite with a 2D transform
// (position, scale, hot spot, angle), an opacity and the input handlers of a
// responder. The local and world matrices are cached and rebuilt at most once
// per render stamp, only along branches that changed.
//
// local = T(-center) * S(scale) * R(angle) * T(position), and
// world = local * world of the transform parent (the link element when one is
// set, else the tree parent when it is an element).
#include "foundation/AffineTransform.h"
#include "foundation/Vector.h"
#include "framework/scene/CompositeObject.h"
#include "framework/shell/Responder.h"

#include <vector>

namespace wf
{

class Element : public CompositeObject, public Responder
{
public:
    enum
    {
        FlagIgnoresMouse = 1,
        FlagIgnoresParentOpacity = 2
    };

    Element();
    ~Element() override;

    bool UpdateTransform(unsigned stamp) override;
    // Whether the point (layout coordinates) hits this element itself; a
    // plain element never is.
    virtual bool HitTest(ph::Vector<float> point);
    // Change notifications, each called with the old value after the new one
    // is stored.
    virtual void OnPositionChanged(const ph::Vector<float>& oldPosition);
    virtual void OnOpacityChanged(float oldOpacity);
    virtual void OnScaleChanged(const ph::Vector<float>& oldScale);
    virtual void OnCenterChanged(const ph::Vector<float>& oldCenter);
    virtual void OnAngleChanged(float oldAngle);

    void MarkTransformDirty() { m_transformDirty = true; }

    void SetPosition(const ph::Vector<float>& position);
    void SetX(float x) { SetPosition(ph::Vector<float>(x, m_position.y)); }
    void SetY(float y) { SetPosition(ph::Vector<float>(m_position.x, y)); }
    void SetXY(float x, float y) { SetPosition(ph::Vector<float>(x, y)); }
    const ph::Vector<float>& GetPosition() const { return m_position; }
    float GetX() const { return m_position.x; }
    float GetY() const { return m_position.y; }

    void SetScaleVector(const ph::Vector<float>& scale);
    void SetScale(float s) { SetScaleVector(ph::Vector<float>(s, s)); }
    void SetScaleX(float sx) { SetScaleVector(ph::Vector<float>(sx, m_scale.y)); }
    void SetScaleY(float sy) { SetScaleVector(ph::Vector<float>(m_scale.x, sy)); }
    void SetScaleXY(float sx, float sy) { SetScaleVector(ph::Vector<float>(sx, sy)); }
    // The larger of the two factors.
    float GetScale() const { return m_scale.x > m_scale.y ? m_scale.x : m_scale.y; }
    float GetScaleX() const { return m_scale.x; }
    float GetScaleY() const { return m_scale.y; }
    const ph::Vector<float>& GetScaleVector() const { return m_scale; }

    void SetCenter(const ph::Vector<float>& center);
    void SetHotSpot(float x, float y) { SetCenter(ph::Vector<float>(x, y)); }
    const ph::Vector<float>& GetCenter() const { return m_center; }

    void SetAngle(float radians);
    float GetAngle() const { return m_angle; }

    // Clamped to [0, 1].
    void SetOpacity(float opacity);
    float GetOpacity() const { return m_opacity; }
    // A second factor of the effective opacity; clamped, stored, nothing else.
    void SetTransparency(float transparency);
    float GetTransparency() const { return m_transparency; }
    // Own opacity times transparency, times the tree parent's effective
    // opacity unless this element ignores it.
    float GetWorldOpacity() const;

    void SetIgnoresMouse(bool ignores) { SetFlag(FlagIgnoresMouse, ignores); }
    bool GetIgnoresMouse() const { return (m_flags & FlagIgnoresMouse) != 0; }
    void SetIgnoresParentOpacity(bool ignores) { SetFlag(FlagIgnoresParentOpacity, ignores); }
    bool GetIgnoresParentOpacity() const { return (m_flags & FlagIgnoresParentOpacity) != 0; }

    // The transform parent in place of the tree parent; null clears it. The
    // link is not owning: an element that dies clears every link to itself.
    // A link that would make the transform chain loop back to this element is
    // refused (logged), since the transform update could never end.
    void LinkTo(Element* link);
    // Links and rebases so that the element keeps its place relative to an
    // unrotated, unscaled link. A null link just clears the link.
    void linkWithoutOffset(Element* link);
    Element* GetLink() const { return m_link; }

    const ph::AffineTransform& GetLocalMatrix() const { return m_localMatrix; }
    const ph::AffineTransform& GetWorldMatrix() const { return m_worldMatrix; }
    unsigned GetTransformStamp() const { return m_transformStamp; }

    // The tree parent as an element, or null.
    Element* GetParentElement() const;

protected:
    void SetFlag(unsigned bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    // The link when set, else the tree parent when it is an element.
    Element* GetTransformParent() const;

    ph::AffineTransform m_localMatrix;
    ph::AffineTransform m_worldMatrix;
    unsigned m_transformStamp;
    unsigned m_flags;
    ph::Vector<float> m_position;
    ph::Vector<float> m_scale;
    ph::Vector<float> m_center;
    float m_angle;
    float m_opacity;
    float m_transparency;
    Element* m_link;

private:
    bool LinkWouldLoop(const Element* link) const;
    void SetLinkField(Element* link);

    // The elements whose link is this one; cleared when this one dies.
    std::vector<Element*> m_linkedFrom;
    // Set while this element's transform update runs: a transform chain that
    // has come to loop (through later reparenting) stops here instead of
    // recursing without end.
    bool m_updatingTransform;
};

// The hit test's point and its acceptance rule: an element that does not
// ignore the mouse and whose own HitTest takes the point.
class ElementHitTestPredicate
{
public:
    ElementHitTestPredicate(float x_, float y_) : x(x_), y(y_) {}
    explicit ElementHitTestPredicate(const ph::Vector<float>& p) : x(p.x), y(p.y) {}
    virtual ~ElementHitTestPredicate() {}

    virtual bool operator()(Element* element) const;

    float x, y;
};

// The front-most element of node's subtree that the predicate accepts, or
// null. Children in front (z >= 0) win over the node, the node over its
// children behind it; invisible subtrees are skipped, and an enabled clipper
// rejects points outside its rectangle for its whole subtree. Uses the
// transforms of the last render.
Element* FindElementAt(Object* node, const ElementHitTestPredicate& predicate);

} // namespace wf
