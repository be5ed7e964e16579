#pragma once
// Makes one element (the target) move, turn and scale with another (the
// source) while the target keeps its place in the draw order of its own
// parent. The linker is an invisible element that takes the target's place
// among its siblings and becomes its parent; its world matrix is the source's,
// so the target is drawn as if it were a child of the source.
//
// The linker holds a counted reference to each of its two elements. The
// source's world matrix is taken as its last transform update left it.
#include "foundation/Pointer.h"
#include "framework/scene/Element.h"

class TransformLinker : public wf::Element
{
public:
    TransformLinker();
    ~TransformLinker() override;

    // The source's world matrix, never this element's own position, scale,
    // hot spot or angle (those only report the target's at the time of the
    // link).
    bool UpdateTransform(unsigned stamp) override;

    // Ignored for null and for the current target; an element inside the
    // linker (which would follow itself) is refused with a log line.
    void SetTransformSource(wf::Element* source);
    // Puts the linker in the target's place and the target under it; an
    // earlier target goes back to the new target's parent. With keepOffset
    // and a source, the target is moved so that, under an unscaled and
    // unrotated source, it stays where it was drawn.
    void SetTransformTarget(wf::Element* target, bool keepOffset);

    wf::Element* GetTransformSource() const { return m_source.get(); }
    wf::Element* GetTransformTarget() const { return m_target.get(); }

private:
    // Whether node is this linker or lies below it.
    bool Contains(const wf::Object* node) const;

    ph::Pointer<wf::Element> m_target;
    ph::Pointer<wf::Element> m_source;
};

// A new linker from source to target, its creation reference in the current
// autorelease pool and the linker in the target's former parent; null (logged)
// when either is missing or the target cannot be linked.
TransformLinker* LinkElementsTranformations(wf::Element* source, wf::Element* target, bool keepOffset);
