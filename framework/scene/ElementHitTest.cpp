#include "framework/scene/Element.h"

#include "render/RenderClipper.h"

namespace wf
{

namespace
{

// An enabled clipper takes only points inside its rectangle (edges included),
// the point truncated to whole units first.
bool ClipperRejects(const CompositeObject& composite, float px, float py)
{
    const pr::RenderClipper* clipper = composite.AsRenderClipper();
    if (!clipper || !clipper->IsClipping())
        return false;
    // A point that is not a finite number of units is inside no rectangle.
    if (!(px > -2.0e9f && px < 2.0e9f && py > -2.0e9f && py < 2.0e9f))
        return true;
    const int x = static_cast<int>(px), y = static_cast<int>(py);
    const long long left = clipper->GetClipX(), top = clipper->GetClipY();
    return x < left || x > left + clipper->GetClipWidth() || y < top || y > top + clipper->GetClipHeight();
}

// Searches the visible children whose z is on the asked side of 0, front to
// back. The list is walked by index under a walk guard: a hit test that runs
// code (a subclass's HitTest) may remove or add children without moving the
// slots still to visit, and each child is kept alive while it is searched.
Element* SearchChildren(CompositeObject& composite, bool front, const ElementHitTestPredicate& predicate)
{
    CompositeObject::ChildWalk walk(composite);
    for (size_t i = 0; i < composite.GetChildCount(); ++i)
    {
        composite.PrefetchChild(i + CompositeObject::kPrefetchAhead);
        Object* child = composite.GetChildAt(i);
        if (!child || !child->IsVisible() || (child->GetZ() >= 0) != front)
            continue;
        ph::Pointer<Object> guard(child);
        if (Element* found = FindElementAt(child, predicate))
            return found;
    }
    return nullptr;
}

} // namespace

Element* FindElementAt(Object* node, const ElementHitTestPredicate& predicate)
{
    if (!node)
        return nullptr;
    CompositeObject* composite = node->AsCompositeObject();
    if (!composite)
        return nullptr;
    ph::Pointer<Object> keep(node);
    composite->SortChildrenIfNeeded();
    if (ClipperRejects(*composite, predicate.x, predicate.y))
        return nullptr;

    // The children are sorted in descending z, so these two passes visit them
    // in the list's order; they also keep the rule when the list could not be
    // sorted now (a hit test from inside a pass over this very list).
    if (Element* found = SearchChildren(*composite, true, predicate))
        return found;
    Element* self = composite->AsElement();
    if (self && predicate(self))
        return self;
    return SearchChildren(*composite, false, predicate);
}

} // namespace wf
