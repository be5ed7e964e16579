/*
 * Supplies the defaults of a childless scene node: child operations do nothing, the composite test
 * answers null, and Render brings the transform up to date before it draws. AttachTo, Detach and
 * Destroy leave the parent link itself to the composite's Add and Remove.
 */
#include "framework/scene/Object.h"

#include "framework/scene/CompositeObject.h"

namespace wf
{

Object::Object()
    : m_dead(false), m_paused(false), m_visible(true), m_transformDirty(true), m_z(0), m_parent(nullptr)
{
}

Object::~Object() {}

bool Object::Update(float)
{
    return !m_dead;
}

void Object::Render(unsigned stamp)
{
    UpdateTransform(stamp);
    RenderSelf();
}

void Object::RenderSelf() {}

void Object::Add(Object*) {}

void Object::Insert(Object*, size_t) {}

void Object::Remove(Object*) {}

void Object::Stop()
{
    m_paused = true;
}

void Object::Go()
{
    m_paused = false;
}

bool Object::UpdateTransform(unsigned)
{
    return false;
}

const CompositeObject* Object::AsCompositeObject() const
{
    return nullptr;
}

CompositeObject* Object::AsCompositeObject()
{
    return nullptr;
}

void Object::OnAttached() {}

void Object::SetZ(int z)
{
    if (z == m_z)
        return;
    m_z = z;
    if (m_parent)
    {
        CompositeObject* parent = m_parent->AsCompositeObject();
        if (parent)
            parent->SetNeedsSort();
    }
}

void Object::Destroy()
{
    // Set before the removal, so that code run by Remove already sees a dead node. Without a
    // parent the flag is the whole effect, and the next Update returns false.
    m_dead = true;
    if (m_parent)
        m_parent->Remove(this);
}

void Object::AttachTo(Object* newParent)
{
    if (newParent)
        newParent->Add(this);
}

void Object::Detach()
{
    if (m_parent)
        m_parent->Remove(this);
}

} // namespace wf
