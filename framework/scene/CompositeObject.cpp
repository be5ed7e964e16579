#include "framework/scene/CompositeObject.h"

#include "foundation/Log.h"
#include "render/RenderClipper.h"

#include <algorithm>

namespace wf
{

CompositeObject::CompositeObject() : m_needsSort(false), m_needsCompaction(false), m_walkDepth(0) {}

CompositeObject::~CompositeObject()
{
    // A child that outlives us (held by a script, a pool or another holder)
    // must not keep a link to a parent that is gone.
    for (ph::Pointer<Object>& slot : m_children)
        if (slot && slot->m_parent == this)
            slot->m_parent = nullptr;
}

bool CompositeObject::Update(float dt)
{
    if (m_dead)
        return false;
    UpdateChildren(dt);
    return !m_dead;
}

void CompositeObject::Add(Object* child)
{
    Insert(child, m_children.size());
}

bool CompositeObject::WouldMakeCycle(const Object* child) const
{
    for (const Object* node = this; node; node = node->m_parent)
        if (node == child)
            return true;
    return false;
}

void CompositeObject::Insert(Object* child, size_t index)
{
    if (!child || child->m_parent == this)
        return;
    if (index > m_children.size())
    {
        LOG(1) << "CompositeObject: insertion index " << index << " is past the " << m_children.size()
               << " children; the object was not added";
        return;
    }
    if (WouldMakeCycle(child))
    {
        LOG(1) << "CompositeObject: an object cannot be added below itself; it was not added";
        return;
    }

    ph::Pointer<Object> guard(child);
    if (child->m_parent)
        child->m_parent->Remove(child);
    if (child->m_parent == this)
        return;
    // The old parent's removal may have run code that changed this list, and a
    // pass walking it must find every slot it has still to visit where it was.
    if (index > m_children.size() || m_walkDepth > 0)
        index = m_children.size();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), ph::Pointer<Object>(child));
    child->m_parent = this;
    child->OnAttached();
    m_needsSort = true;
}

void CompositeObject::Remove(Object* child)
{
    if (!child)
        return;
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        if (m_children[i] == child)
        {
            RemoveChildAt(i);
            return;
        }
    }
}

void CompositeObject::RemoveChildAt(size_t index)
{
    if (index >= m_children.size() || !m_children[index])
        return;
    Object* child = m_children[index].Detach();
    child->m_parent = nullptr;
    // The child outlives the pass that removed it: the parent's reference
    // moves into the current pool instead of being released now.
    child->Autorelease();
    m_needsCompaction = true;
}

void CompositeObject::CompactChildren()
{
    if (!m_needsCompaction || m_walkDepth > 0)
        return;
    // Dead children are released only after the list is consistent again, in
    // case a destructor reaches back into this composite.
    std::vector<ph::Pointer<Object>> dropped;
    size_t kept = 0;
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        ph::Pointer<Object>& slot = m_children[i];
        if (!slot)
            continue;
        if (slot->m_dead)
        {
            if (slot->m_parent == this)
                slot->m_parent = nullptr;
            dropped.push_back(ph::Pointer<Object>(slot.Detach(), ph::Adopt));
            continue;
        }
        if (kept != i)
            m_children[kept] = ph::Pointer<Object>(slot.Detach(), ph::Adopt);
        ++kept;
    }
    m_children.resize(kept);
    m_needsCompaction = false;
}

void CompositeObject::SortChildren()
{
    if (m_walkDepth > 0)
        return;
    // Null slots (a sort without compaction first) go to the back.
    std::sort(m_children.begin(), m_children.end(),
              [](const ph::Pointer<Object>& a, const ph::Pointer<Object>& b)
              {
                  if (!a || !b)
                      return a && !b;
                  return a->m_z > b->m_z;
              });
    m_needsSort = false;
}

void CompositeObject::SortChildrenIfNeeded()
{
    if (!m_needsSort)
        return;
    CompactChildren();
    SortChildren();
}

void CompositeObject::UpdateChildren(float dt)
{
    {
        ChildWalk walk(*this);
        // Children added during the pass land behind this count and wait for
        // the next frame.
        const size_t count = m_children.size();
        for (size_t i = 0; i < count && i < m_children.size(); ++i)
        {
            PrefetchChild(i + kPrefetchAhead);
            Object* child = m_children[i].get();
            if (!child)
                continue;
            if (child->m_dead)
            {
                RemoveChildAt(i);
                continue;
            }
            if (child->m_paused)
                continue;
            // Keeps the child alive through its own update even if the list is
            // emptied under it.
            ph::Pointer<Object> guard(child);
            if (child->Update(dt))
                continue;
            if (i < m_children.size() && m_children[i] == child)
                RemoveChildAt(i);
            else if (child->m_parent == this)
                CompositeObject::Remove(child);
        }
    }
    CompactChildren();
}

void CompositeObject::RenderChild(size_t index, unsigned stamp)
{
    Object* child = GetChildAt(index);
    if (!child || !child->m_visible)
        return;
    ph::Pointer<Object> guard(child);
    child->Render(stamp);
}

void CompositeObject::Render(unsigned stamp)
{
    SortChildrenIfNeeded();
    const size_t count = m_children.size();
    if (UpdateTransform(stamp))
    {
        for (ph::Pointer<Object>& slot : m_children)
            if (slot)
                slot->m_transformDirty = true;
    }

    ChildWalk walk(*this);
    // Back to front: first the children behind this node (z < 0)...
    size_t next = count;
    while (next > 0)
    {
        const Object* child = GetChildAt(next - 1);
        if (child && child->m_z >= 0)
            break;
        if (next > kPrefetchAhead)
            PrefetchChild(next - 1 - kPrefetchAhead);
        RenderChild(next - 1, stamp);
        --next;
    }
    RenderSelf();
    // ...then the ones in front of it.
    while (next > 0)
    {
        --next;
        if (next >= kPrefetchAhead)
            PrefetchChild(next - kPrefetchAhead);
        RenderChild(next, stamp);
    }
}

void CompositeObject::RenderChildren(unsigned stamp)
{
    ChildWalk walk(*this);
    for (size_t i = m_children.size(); i > 0; --i)
    {
        if (i > kPrefetchAhead)
            PrefetchChild(i - 1 - kPrefetchAhead);
        RenderChild(i - 1, stamp);
    }
}

Object* CompositeObject::GetChildByName(const ph::string& name, bool recursive) const
{
    const size_t count = m_children.size();
    for (size_t i = 0; i < count; ++i)
    {
        Object* child = m_children[i].get();
        if (!child)
            continue;
        if (child->m_name == name)
            return child;
        if (!recursive)
            continue;
        const CompositeObject* composite = child->AsCompositeObject();
        if (composite)
        {
            Object* found = composite->GetChildByName(name, true);
            if (found)
                return found;
        }
    }
    return nullptr;
}

void CompositeObject::DetachAllChildren()
{
    for (ph::Pointer<Object>& slot : m_children)
        if (slot)
            slot->m_parent = nullptr;
    // Swapped out first, so that a destructor run by the release sees an empty
    // list rather than one being destroyed.
    std::vector<ph::Pointer<Object>> released;
    released.swap(m_children);
    m_needsCompaction = false;
}

const pr::RenderClipper* CompositeObject::AsRenderClipper() const
{
    // Asked of nodes in the tree, which are whole objects: their type no
    // longer changes.
    if (!m_clipperKnown)
    {
        m_clipper = dynamic_cast<const pr::RenderClipper*>(this);
        m_clipperKnown = true;
    }
    return m_clipper;
}

const CompositeObject* CompositeObject::AsCompositeObject() const
{
    return this;
}

CompositeObject* CompositeObject::AsCompositeObject()
{
    return this;
}

} // namespace wf
