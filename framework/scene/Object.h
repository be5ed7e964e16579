#pragma once
// Leaf node of the scene tree: a counted object with a name, a z order, the
// visible, paused and dead flags and a non-owning link to the parent that holds
// it. Every node takes part in the per-frame update and render passes.
//
// The order of the virtual operations below is fixed: every class of the
// element tree keeps it and appends its own operations behind it.
#include "foundation/RefCounter.h"
#include "foundation/String.h"

#include <cstddef>

namespace wf
{

class CompositeObject;

class Object : public ph::RefCounter
{
public:
    Object();
    ~Object() override;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // One step of the frame update; false when the node is finished and its
    // parent should drop it.
    virtual bool Update(float dt);
    // Draws the node for the frame with this render stamp.
    virtual void Render(unsigned stamp);
    virtual void RenderSelf();
    // Child management; a leaf has no children, so these do nothing here.
    virtual void Add(Object* child);
    virtual void Insert(Object* child, size_t index);
    virtual void Remove(Object* child);
    virtual void Stop();
    virtual void Go();
    // Rebuilds the node's transform for the stamp; true when it changed.
    virtual bool UpdateTransform(unsigned stamp);
    // The tree's one type test: the composite part of this node, or null.
    virtual const CompositeObject* AsCompositeObject() const;
    virtual CompositeObject* AsCompositeObject();
    // Called by the new parent once the parent link is set.
    virtual void OnAttached();

    const ph::string& GetName() const { return m_name; }
    void SetName(const ph::string& name) { m_name = name; }

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    void Hide() { m_visible = false; }
    void Show() { m_visible = true; }

    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }

    int GetZ() const { return m_z; }
    // A changed z asks the parent to sort its children before they are next
    // drawn or hit-tested.
    void SetZ(int z);

    // Marks the node dead and takes it out of its parent at once (the parent's
    // reference goes to the current autorelease pool). Its own children stay.
    void Destroy();
    // Adds this node to the new parent (moving it from its old one); a null
    // parent, or one that is not a composite, changes nothing.
    void AttachTo(Object* newParent);
    void Detach();
    CompositeObject* Parent() const { return m_parent; }

    bool IsDead() const { return m_dead; }
    bool IsTransformDirty() const { return m_transformDirty; }
    void SetTransformDirty(bool dirty) { m_transformDirty = dirty; }

protected:
    bool m_dead;
    bool m_paused;
    bool m_visible;
    bool m_transformDirty;
    int m_z;
    ph::string m_name;
    CompositeObject* m_parent;

private:
    friend class CompositeObject;
};

} // namespace wf
