#pragma once
// A playable scene: a scripted screen that owns named game objects, turns
// mouse events on them into script hooks, holds the scene's task and offers
// random selections of its objects. Script class "GameScreen".
#include "foundation/Pointer.h"
#include "game/ScriptedScreen.h"

#include <map>
#include <set>
#include <vector>

class Event;
class GameObject;
class Task;

class GameScreen : public ScriptedScreen
{
public:
    explicit GameScreen(const ph::string& name);
    ~GameScreen() override;

    // The object of that name: an existing one unchanged, else a new game
    // object placed under the objects root (or the screen), autoreleased.
    wf::SpriteElement* CreateObject(const ph::string& name, pr::Animation* animation, float x, float y, int z,
                                    float angleDegrees, float scaleX, float scaleY) override;

    virtual bool onGameObjectLeftDown(GameObject* object);
    virtual bool onGameObjectLeftUp(GameObject* object);
    virtual bool onGameObjectClick(GameObject* object);
    virtual bool onGameObjectRightDown(GameObject* object);
    virtual bool onGameObjectRightUp(GameObject* object);
    virtual bool onLeftMouseDownAt(const ph::Vector<float>& point);
    virtual bool onRightMouseDownAt(const ph::Vector<float>& point);

    bool HandleLeftMouseDown(wf::InputEvent* event) override;
    bool HandleRightMouseDown(wf::InputEvent* event) override;

    // Takes the object out of the map and the scene tree; false when no
    // object has that name.
    bool RemoveObject(const ph::string& name);
    GameObject* GetGameObjectByName(const ph::string& name) const;
    // The first object in name order with that creation id.
    GameObject* GetObjectAtIndex(int id) const;
    // In name order, each with its own counted reference: the script keeps
    // the table, and an object removed meanwhile must live as long as it.
    std::vector<ph::Pointer<GameObject>> GetAllObjects() const;
    size_t GetObjectCount() const { return m_objects.size(); }

    void SetTask(Task* task);
    Task* GetTask() const;

    // Moves every object under the new root and retires the old one.
    void SetObjectsRoot(wf::Element* root);
    wf::Element* GetObjectsRoot() const { return m_objectsRoot.get(); }

    // A random object, drawn again (at most 3 draws) while excluded; null on
    // a screen without objects.
    GameObject* GetRandomObject(const std::vector<ph::string>& exclusions);
    // Up to `count` different objects that are not excluded, walked from a
    // random start along a shuffled order kept for up to 100 calls.
    std::vector<GameObject*> GetRandomObjects(int count, const std::vector<ph::string>& exclusions);
    std::vector<int> GetRandomObjectsIndices(int count, const std::vector<ph::string>& exclusions);

    GameObject* GetPressedObject() const { return m_pressed; }

    void OnObjectLeftDown(Event* event);
    void OnObjectLeftUp(Event* event);
    void OnObjectRightDown(Event* event);
    void OnObjectRightUp(Event* event);

private:
    // GameObject::SetOwner keeps m_owned.
    friend class GameObject;

    // The origin of the event when it is one of this screen's objects.
    GameObject* OwnObject(Event* event) const;
    bool CallObjectHook(const char* name, GameObject* object);
    std::vector<GameObject*> Ordered() const;

    ph::Pointer<Task> m_task;
    std::map<ph::string, ph::Pointer<GameObject>> m_objects;
    GameObject* m_pressed;
    ph::Pointer<wf::Element> m_objectsRoot;
    int m_nextId;
    // The live objects that name this screen as their owner, in the map or
    // taken out of it (not owned).
    std::set<GameObject*> m_owned;
};

namespace luabind
{
MORVEX_SCRIPT_SIDE_CONVERTER(GameScreen)
}
