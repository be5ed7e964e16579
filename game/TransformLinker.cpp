#include "game/TransformLinker.h"

#include "foundation/Log.h"

namespace
{

// Whether node is ancestor itself or lies below it in the tree.
bool IsWithin(const wf::Object* node, const wf::Object* ancestor)
{
    for (const wf::Object* n = node; n; n = n->Parent())
        if (n == ancestor)
            return true;
    return false;
}

} // namespace

TransformLinker::TransformLinker()
{
    SetName("<LinkAnimationHelper>");
}

TransformLinker::~TransformLinker() {}

bool TransformLinker::Contains(const wf::Object* node) const
{
    return IsWithin(node, this);
}

bool TransformLinker::UpdateTransform(unsigned stamp)
{
    if (m_transformStamp == stamp)
        return false;
    m_worldMatrix = m_localMatrix;
    if (m_source)
        ph::ConcatTransform(m_worldMatrix, m_source->GetWorldMatrix());
    m_transformStamp = stamp;
    return true;
}

void TransformLinker::SetTransformSource(wf::Element* source)
{
    if (!source || source == m_source.get())
        return;
    // A source below the linker would follow its own follower: every frame
    // would push it further along.
    if (Contains(source))
    {
        LOG(1) << "LinkAnimationHelper: a source inside the linker or its target was refused";
        return;
    }
    m_source = source;
}

void TransformLinker::SetTransformTarget(wf::Element* target, bool keepOffset)
{
    if (!target)
    {
        LOG(1) << "LinkAnimationHelper: no target to link";
        return;
    }
    if (target == m_target.get() && target->Parent() == this)
        return;
    if (m_source && IsWithin(m_source.get(), target))
    {
        LOG(1) << "LinkAnimationHelper: a target that is its own source, or holds it, was refused";
        return;
    }
    // The steps below move the linker into the target's parent: a target at
    // or below the linker would put the linker inside itself.
    if (Contains(target))
    {
        LOG(1) << "LinkAnimationHelper: a target inside the linker was refused";
        return;
    }
    wf::CompositeObject* parent = target->Parent();
    if (!parent)
    {
        LOG(1) << "LinkAnimationHelper: a target without a parent cannot take the linker's place";
        return;
    }

    // Both may lose their last tree reference while they move between parents.
    const ph::Pointer<wf::Element> self(this);
    const ph::Pointer<wf::Element> held(target);

    // An earlier target still under the linker goes back to the new target's
    // parent, in the linker's place in the draw order.
    if (m_target && m_target->Parent() == this)
    {
        wf::Element* earlier = m_target.get();
        parent->Add(earlier);
        if (earlier->GetZ() != GetZ())
        {
            earlier->SetZ(GetZ());
            parent->SetNeedsSort();
        }
    }

    parent->Add(this);
    if (GetZ() != target->GetZ())
    {
        SetZ(target->GetZ());
        parent->SetNeedsSort();
    }

    SetCenter(target->GetCenter());
    SetScaleVector(target->GetScaleVector());
    SetAngle(target->GetAngle());
    SetPosition(target->GetPosition());

    if (keepOffset && m_source)
    {
        const ph::Vector<float>& p = target->GetPosition();
        const ph::Vector<float>& s = m_source->GetPosition();
        const ph::Vector<float>& c = m_source->GetCenter();
        target->SetPosition(ph::Vector<float>(p.x - (s.x - c.x), p.y - (s.y - c.y)));
    }

    Add(target);
    m_target = target;
}

TransformLinker* LinkElementsTranformations(wf::Element* source, wf::Element* target, bool keepOffset)
{
    if (!source || !target)
    {
        LOG(1) << "LinkElementsTranformations: a source and a target are both needed; nothing was linked";
        return nullptr;
    }
    if (!target->Parent())
    {
        LOG(1) << "LinkElementsTranformations: the target has no parent; nothing was linked";
        return nullptr;
    }
    ph::Pointer<TransformLinker> linker(new TransformLinker(), ph::Adopt);
    linker->SetTransformSource(source);
    linker->SetTransformTarget(target, keepOffset);
    if (linker->GetTransformTarget() != target)
        return nullptr;
    // The target's former parent holds the linker now; the creation reference
    // goes to the pool.
    TransformLinker* made = linker.Detach();
    made->Autorelease();
    return made;
}
