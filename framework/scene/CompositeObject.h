#pragma once
// A scene node that owns an ordered list of children. Each slot holds one
// counted reference or null: removing a child only nulls its slot (the
// reference goes to the current autorelease pool), and the list is compacted
// and sorted lazily, so that children may add, remove or destroy nodes while
// their parent's list is being walked.
//
// After a sort the children stand in descending z: index 0 is the front-most.
#include "foundation/Pointer.h"
#include "framework/scene/Object.h"

#include <vector>

namespace pr
{
class RenderClipper;
}

namespace wf
{

class Element;

class CompositeObject : public Object
{
public:
    CompositeObject();
    ~CompositeObject() override;

    bool Update(float dt) override;
    // Draws the negative-z children, then the node itself, then the others,
    // each group back to front.
    void Render(unsigned stamp) override;
    void Add(Object* child) override;
    void Insert(Object* child, size_t index) override;
    void Remove(Object* child) override;
    const CompositeObject* AsCompositeObject() const override;
    CompositeObject* AsCompositeObject() override;

    // The first child named so, front to back; with recursive set the search
    // descends into each child before going on to the next (pre-order).
    Object* GetChildByName(const ph::string& name, bool recursive) const;

    // The child pass of the update: front to back, once over the slots that
    // existed when the pass began, skipping paused children and dropping dead
    // or finished ones.
    void UpdateChildren(float dt);
    void RemoveChildAt(size_t index);
    // Drops null slots and dead children, keeping the order of the rest.
    void CompactChildren();
    // Descending z; children with equal z come in no promised order.
    void SortChildren();
    // Compacts and sorts when a z change or an insertion asked for it.
    void SortChildrenIfNeeded();
    // Every visible child back to front, without this node's own transform or
    // drawing.
    void RenderChildren(unsigned stamp);
    // Unlinks every child, then drops the list (each slot releases its child).
    void DetachAllChildren();

    size_t GetChildCount() const { return m_children.size(); }
    // The child in the slot, or null for a null slot or an index past the end.
    Object* GetChildAt(size_t index) const
    {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }

    // Asks for the child in the slot to be brought into the cache. A pass
    // over a long list spends most of its time waiting for each child to
    // arrive from memory; asking for the one a few slots ahead hides that.
    void PrefetchChild(size_t index) const
    {
        if (index >= m_children.size())
            return;
        if (const char* p = reinterpret_cast<const char*>(m_children[index].get()))
            for (size_t line = 0; line < kPrefetchBytes; line += 64)
                __builtin_prefetch(p + line);
    }
    // How far ahead a pass asks for its children, and how much of each: the
    // part of a sprite element the passes read.
    static const size_t kPrefetchAhead = 6;
    static const size_t kPrefetchBytes = 384;

    // The element and the clipper this node also is, or null: the tree asks
    // for every node of every frame, and a cast across the hierarchy costs far
    // more than the read. The element part is set by the element as it is
    // made; the clipper part is looked up once, on the first question.
    Element* AsElement() const { return m_element; }
    const pr::RenderClipper* AsRenderClipper() const;

    bool NeedsSort() const { return m_needsSort; }
    void SetNeedsSort() { m_needsSort = true; }
    bool NeedsCompaction() const { return m_needsCompaction; }
    bool IsWalkingChildren() const { return m_walkDepth > 0; }

    // Held by every pass that walks the child list by index and may call out
    // into children. While one is alive, compaction and sorting wait, and
    // insertions append, so that no slot a pass has still to visit moves.
    class ChildWalk
    {
    public:
        explicit ChildWalk(CompositeObject& composite) : m_composite(composite) { ++m_composite.m_walkDepth; }
        ~ChildWalk() { --m_composite.m_walkDepth; }
        ChildWalk(const ChildWalk&) = delete;
        ChildWalk& operator=(const ChildWalk&) = delete;

    private:
        CompositeObject& m_composite;
    };

protected:
    bool m_needsSort;
    bool m_needsCompaction;
    std::vector<ph::Pointer<Object>> m_children;
    Element* m_element = nullptr;

private:
    bool WouldMakeCycle(const Object* child) const;
    void RenderChild(size_t index, unsigned stamp);

    int m_walkDepth;
    mutable const pr::RenderClipper* m_clipper = nullptr;
    mutable bool m_clipperKnown = false;
};

} // namespace wf
