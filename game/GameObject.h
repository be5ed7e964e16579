#pragma once
// A named, clickable sprite of a game screen that is also an event dispatcher:
// its presses and releases become "InputEvent.Mouse.*" events on its own
// dispatcher, which its screen and scripts listen to. It shows a cursor of its
// own while hovered, carries particle systems that follow its hot spot, and can
// move under another element or hand its place to one.
//
// The screen that holds an object in its map is its owner (not owned); the
// screen keeps the set of the objects that name it, so that each forgets it
// when it goes.
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/scene/SpriteElement.h"
#include "framework/script/InvocationScript.h"
#include "game/Event.h"
#include "game/EventDispatcher.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace pr
{
class Animation;
} // namespace pr
namespace wf
{
class Cursor;
class ParticleSystem;
} // namespace wf
class GameScreen;

class GameObject : public wf::SpriteElement, public EventDispatcher
{
public:
    explicit GameObject(const ph::string& name);
    ~GameObject() override;

    // After a changed transform, the particle systems move to the hot spot,
    // and those with an emitter rectangle emit from an ellipse over the
    // sprite's bounds.
    bool UpdateTransform(unsigned stamp) override;
    // Never hit below 20 % effective opacity; else the sprite's test.
    bool HitTest(ph::Vector<float> point) override;

    // Each dispatches one event of its type ("InputEvent.Mouse.LeftDown",
    // "...LeftUp", "...RightDown", "...RightUp") on the object's dispatcher and
    // answers true. The input's position and keys are not passed on. An
    // object that is dead or has left its parent dispatches nothing.
    bool HandleLeftMouseDown(wf::InputEvent* event) override;
    bool HandleLeftMouseUp(wf::InputEvent* event) override;
    bool HandleRightMouseDown(wf::InputEvent* event) override;
    bool HandleRightMouseUp(wf::InputEvent* event) override;
    // Shows the named cursor, saving the current one; plays "cursor_change"
    // when the cursor changes.
    bool HandleMouseEntered(wf::InputEvent* event) override;
    // Restores the saved cursor.
    bool HandleMouseExited(wf::InputEvent* event) override;

    // Drops the script listeners' records too.
    void RemoveAllEventListeners() override;

    // Leaves the owner's map and the scene tree. With no owner holding it
    // under its name: marks itself dead and leaves its parent, answering
    // whether it had one. Unlike the scene node's Destroy, which only does the
    // latter.
    virtual bool Destroy();
    // object[method](object, event) for each event of the type, after the
    // listeners already there; script errors in it are dropped.
    virtual void AddListener(const ph::string& type, const ph::string& method, const luabind::object& object);
    // Takes out the first listener that AddListener made for the type with
    // this script object.
    virtual void RemoveListener(const ph::string& type, const luabind::object& object);

    // While the object shows its cursor, the new one shows at once; leaving
    // still restores the cursor from before the hover.
    void SetCursorName(const ph::string& name);
    const ph::string& GetCursorName() const { return m_cursorName; }
    // Non-null exactly while the object shows its own cursor.
    wf::Cursor* GetSavedCursor() const { return m_savedCursor.get(); }

    // A started system of the particle record, a child of the object placed at
    // its position; with emitFromArea its emitter becomes an ellipse over the
    // sprite at the next transform change. The creation reference goes to the
    // current pool; the object's list and its children keep the system.
    wf::ParticleSystem* AddParticleSystem(const ph::string& infoName, pr::Animation* sprite,
                                          bool emitFromArea);
    // The same with the whole image of the named texture as the sprite.
    wf::ParticleSystem* AddParticleSystem(const ph::string& infoName, const ph::string& textureName,
                                          bool emitFromArea);
    // In creation order; null past the end.
    wf::ParticleSystem* GetParticleSystemByIndex(size_t index) const;
    size_t GetParticleSystemCount() const { return m_particleSystems.size(); }

    // Moves the object under the element, keeping its position, scale and
    // angle as numbers in the element's frame (the offset of the element's
    // origin taken off, the scale divided, the angle made relative and mirrored
    // by negative scales). Refused with a log line when the element is null,
    // the object itself or inside it, or when the numbers would not be finite
    // (a zero scale).
    void AttachJumpTo(wf::Element* parent);
    // Puts the element in the object's place: the object's position, hot spot
    // and z, among the object's siblings; the object's children move under the
    // element, the elements among them shifted by the element's origin. The
    // object then leaves its parent.
    void ReplaceBy(wf::Element* other);

    // The screen that made the object; it stays the owner after the screen
    // erased it from its map, until the screen goes.
    GameScreen* GetOwner() const { return m_owner; }
    void SetOwner(GameScreen* owner);
    // Run by the owner screen as it goes, for every object that names it, in
    // its map or not: the object forgets it and loses the listeners bound to
    // it, so that nothing the object does later (a dispatch of a script's,
    // its exit from the hover, a script's Destroy) reaches the freed screen.
    void OnOwnerGone();
    int GetCreationId() const { return m_creationId; }
    void SetCreationId(int id) { m_creationId = id; }

private:
    typedef wf::ScriptNamedInvocationTargetArg<Event*> ScriptListener;

    bool DispatchMouseEvent(const char* type);
    bool IsInside(const wf::Object* node) const;

    std::vector<ph::Pointer<wf::ParticleSystem>> m_particleSystems;
    GameScreen* m_owner;
    ph::string m_cursorName;
    ph::Pointer<wf::Cursor> m_savedCursor;
    int m_creationId;
    // The listeners that AddListener made, by type, so that RemoveListener can
    // find them by their script object.
    std::vector<std::pair<ph::string, ph::Pointer<ScriptListener>>> m_scriptListeners;
};
