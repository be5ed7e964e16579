/*
 * Turns mouse input on a sprite into events on the object's own dispatcher, and looks after what
 * hangs on that object: script listeners, particle systems, a hover cursor and its place in the
 * scene tree. Input reaches a Handle method, and the presses and releases go on through
 * DispatchMouseEvent to the listeners. SetOwner keeps the link to the owner screen in step on both
 * sides, and Destroy goes through that screen's map first.
 */
#include "game/GameObject.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/Log.h"
#include "framework/particles/ParticleSystem.h"
#include "framework/shell/InputEvent.h"
#include "framework/ui/Cursor.h"
#include "game/GameScreen.h"
#include "game/MorvexGUIElement.h"
#include "render/Animation.h"

#include <cmath>

namespace
{

const float kPi = 3.1415927f;
// Below this effective opacity an object lets clicks through.
const float kHitOpacity = 0.2f;

bool Finite(const ph::Vector<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Raw identity of two script values; the objects' own equality could run
// script code.
bool SameScriptValue(const luabind::object& a, const luabind::object& b)
{
    // Both values must sit on one stack for lua_rawequal, so a value without an interpreter, or
    // two with different ones, counts as unequal. The pop leaves the stack as it was.
    lua_State* L = a.interpreter();
    if (!L || L != b.interpreter())
        return false;
    a.push(L);
    b.push(L);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

} // namespace

GameObject::GameObject(const ph::string& name) : m_owner(nullptr), m_creationId(0)
{
    SetName(name);
}

void GameObject::SetOwner(GameScreen* owner)
{
    if (owner == m_owner)
        return;
    if (m_owner)
        m_owner->m_owned.erase(this);
    m_owner = owner;
    if (owner)
        owner->m_owned.insert(this);
}

void GameObject::OnOwnerGone()
{
    // The listeners are found by the screen they are bound to, so they must go while m_owner still
    // names it.
    RemoveEventListenersOf(m_owner);
    SetOwner(nullptr);
}

GameObject::~GameObject()
{
    // Takes the object out of the screen's m_owned, which holds plain pointers and would otherwise
    // keep one to freed memory.
    SetOwner(nullptr);
    // Released without restoring it: the application keeps its own cursor.
    m_savedCursor = nullptr;
    m_particleSystems.clear();
    m_scriptListeners.clear();
    EventDispatcher::RemoveAllEventListeners();
}

bool GameObject::UpdateTransform(unsigned stamp)
{
    if (!wf::SpriteElement::UpdateTransform(stamp))
        return false;
    const float w = m_localBounds.size.x, h = m_localBounds.size.y;
    for (const ph::Pointer<wf::ParticleSystem>& system : m_particleSystems)
    {
        system->SetPosition(m_center);
        // Four zeros mean that the system has no emitter area, and it is left so. Another
        // rectangle, such as the 4 by 4 placeholder from AddParticleSystem, gives way to the
        // sprite's size: 200 by 100 becomes (-100, -50, 200, 100).
        const ph::Rect rect = system->GetEmiterRect();
        if (rect.GetX() != 0 || rect.GetY() != 0 || rect.GetWidth() != 0 || rect.GetHeight() != 0)
            system->SetEmiterRect(ph::Rect(-w * 0.5f, -h * 0.5f, w, h), true);
    }
    return true;
}

bool GameObject::HitTest(ph::Vector<float> point)
{
    if (GetWorldOpacity() < kHitOpacity)
        return false;
    return wf::SpriteElement::HitTest(point);
}

bool GameObject::DispatchMouseEvent(const char* type)
{
    // A listener may destroy the object or take it out of the tree; it lives
    // until the dispatch is over.
    const ph::Pointer<GameObject> keep(this);
    // An object that has left the tree is no longer part of the scene: its
    // screen would take its events for those of whatever now bears its name.
    if (m_dead || !m_parent)
        return true;
    const ph::Pointer<Event> event(new Event(type), ph::Adopt);
    dispatchEvent(event.get());
    return true;
}

bool GameObject::HandleLeftMouseDown(wf::InputEvent*)
{
    return DispatchMouseEvent("InputEvent.Mouse.LeftDown");
}

bool GameObject::HandleLeftMouseUp(wf::InputEvent*)
{
    return DispatchMouseEvent("InputEvent.Mouse.LeftUp");
}

bool GameObject::HandleRightMouseDown(wf::InputEvent*)
{
    return DispatchMouseEvent("InputEvent.Mouse.RightDown");
}

bool GameObject::HandleRightMouseUp(wf::InputEvent*)
{
    return DispatchMouseEvent("InputEvent.Mouse.RightUp");
}

bool GameObject::HandleMouseEntered(wf::InputEvent*)
{
    ShowHoverCursor(m_cursorName, m_savedCursor);
    return true;
}

bool GameObject::HandleMouseExited(wf::InputEvent*)
{
    RestoreHoverCursor(m_savedCursor);
    return true;
}

void GameObject::SetCursorName(const ph::string& name)
{
    RenameHoverCursor(*this, m_cursorName, name, m_savedCursor);
}

void GameObject::RemoveAllEventListeners()
{
    m_scriptListeners.clear();
    EventDispatcher::RemoveAllEventListeners();
}

bool GameObject::Destroy()
{
    // The owner's removal comes back here once the map has let go; the object
    // must survive until both calls are over.
    const ph::Pointer<GameObject> keep(this);
    // RemoveObject erases the map entry and calls Destroy again. That inner call no longer finds
    // the name, so it goes on to the scene node's Destroy below, and the outer call stops here
    // with true.
    if (m_owner && m_owner->RemoveObject(GetName()))
        return true;
    const bool hadParent = m_parent != nullptr;
    wf::Object::Destroy();
    return hadParent;
}

void GameObject::AddListener(const ph::string& type, const ph::string& method, const luabind::object& object)
{
    // Adding the same script object twice for a type makes two listeners, and it takes two
    // RemoveListener calls to remove both.
    const ph::Pointer<ScriptListener> listener(new ScriptListener(method, object), ph::Adopt);
    addEventListener(type, listener.get());
    m_scriptListeners.emplace_back(type, listener);
}

void GameObject::RemoveListener(const ph::string& type, const luabind::object& object)
{
    if (!HasEventListener(type))
        return;
    for (auto it = m_scriptListeners.begin(); it != m_scriptListeners.end(); ++it)
    {
        if (it->first != type || !SameScriptValue(it->second->GetObject(), object))
            continue;
        // Erasing the record drops its reference, so this one keeps the listener valid for
        // removeEventListener. The erase also invalidates the iterator, hence the return.
        const ph::Pointer<ScriptListener> listener = it->second;
        m_scriptListeners.erase(it);
        removeEventListener(type, listener.get());
        return;
    }
}

wf::ParticleSystem* GameObject::AddParticleSystem(const ph::string& infoName, pr::Animation* sprite,
                                                  bool emitFromArea)
{
    wf::ParticleSystem* system = new wf::ParticleSystem(sprite, infoName.c_str());
    system->MoveTo(m_position.x, m_position.y);
    Add(system);
    if (emitFromArea)
        system->SetEmiterRect(ph::Rect(0, 0, 4, 4), true);
    system->Fire();
    // The first step has no length: the system only settles at its start.
    system->Update(0);
    m_particleSystems.emplace_back(system);
    system->Autorelease();
    return system;
}

wf::ParticleSystem* GameObject::AddParticleSystem(const ph::string& infoName, const ph::string& textureName,
                                                  bool emitFromArea)
{
    const ph::Pointer<pr::Animation> sprite(new pr::Animation(textureName), ph::Adopt);
    return AddParticleSystem(infoName, sprite.get(), emitFromArea);
}

wf::ParticleSystem* GameObject::GetParticleSystemByIndex(size_t index) const
{
    return index < m_particleSystems.size() ? m_particleSystems[index].get() : nullptr;
}

bool GameObject::IsInside(const wf::Object* node) const
{
    for (; node; node = node->Parent())
        if (node == this)
            return true;
    return false;
}

void GameObject::AttachJumpTo(wf::Element* parent)
{
    if (!parent || IsInside(parent))
    {
        LOG(0) << "GameObject AttachJumpTo: " << GetName()
               << (parent ? " cannot be put inside itself" : " has no element to go to");
        return;
    }
    // The new values are worked out in locals first, so that a refusal leaves the object
    // unchanged. With the parent at (100, 50), hot spot (10, 10) and scale (2, 2), the origin is
    // (80, 30); an object at (120, 70) with scale 1 gets position (40, 40) and scale 0.5.
    const ph::Vector<float>& ps = parent->GetScaleVector();
    const ph::Vector<float> origin(parent->GetX() - parent->GetCenter().x * ps.x,
                                   parent->GetY() - parent->GetCenter().y * ps.y);
    const ph::Vector<float> position(m_position.x - origin.x, m_position.y - origin.y);
    const ph::Vector<float> scale(m_scale.x / ps.x, m_scale.y / ps.y);
    // With a positive y scale, an object angle of 1.0 under a parent angle of 0.4 gives 0.6 for a
    // positive x scale and -0.6 for a negative one. A zero scale has already made the divided
    // scale infinite or NaN, which the check below refuses.
    const float sign = ps.x > 0 ? 1.0f : -1.0f;
    const float turn = ps.y > 0 ? 0.0f : kPi;
    const float angle = sign * (m_angle - parent->GetAngle()) + turn;
    if (!Finite(position) || !Finite(scale) || !std::isfinite(angle))
    {
        LOG(0) << "GameObject AttachJumpTo: " << GetName()
               << " cannot keep its place under an element of scale (" << ps.x << ", " << ps.y
               << "); it stays where it is";
        return;
    }
    SetPosition(position);
    SetScaleVector(scale);
    SetAngle(angle);
    parent->Add(this);
}

void GameObject::ReplaceBy(wf::Element* other)
{
    if (!other || other == this)
    {
        LOG(0) << "GameObject ReplaceBy: " << GetName() << " has no other element to take its place";
        return;
    }
    // An ancestor put among this object's siblings would end up inside itself, so the whole parent
    // chain is searched before anything changes.
    for (const wf::Object* node = m_parent; node; node = node->Parent())
    {
        if (node == other)
        {
            LOG(0) << "GameObject ReplaceBy: " << GetName()
                   << " cannot be replaced by an element that holds it";
            return;
        }
    }
    // Taking the object out of its parent must not end it before its
    // children have moved.
    const ph::Pointer<GameObject> keep(this);
    other->SetPosition(m_position);
    other->SetCenter(m_center);
    other->SetZ(m_z);

    // The children keep their places relative to the new element's origin.
    const ph::Vector<float> shift(other->GetX() - other->GetCenter().x, other->GetY() - other->GetCenter().y);
    // Collected first, because moving a child changes m_children under a loop over it. The new
    // element is left out: it may be one of these children and cannot be added to itself.
    std::vector<ph::Pointer<wf::Object>> children;
    for (const ph::Pointer<wf::Object>& child : m_children)
        if (child && child.get() != other)
            children.push_back(child);
    for (const ph::Pointer<wf::Object>& child : children)
    {
        // The shift comes from the position and hot spot set above: (100, 60) and (20, 10) give
        // (80, 50), so a child at (90, 70) moves to (10, 20). Children that are not elements move
        // unshifted.
        if (wf::Element* element = dynamic_cast<wf::Element*>(child.get()))
            element->SetPosition(ph::Vector<float>(element->GetX() - shift.x, element->GetY() - shift.y));
        other->Add(child.get());
    }

    if (wf::CompositeObject* parent = m_parent)
    {
        parent->Add(other);
        parent->Remove(this);
    }
}
