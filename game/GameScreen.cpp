/*
 * Keeps a screen's named objects and turns their mouse events into script hook calls. CreateObject
 * stores an object under its name and puts four listeners on it; an event from the object comes
 * back to an OnObject method, which checks it through OwnObject and runs the matching hook. A left
 * press is remembered in m_pressed, so that a release on the same object also counts as a click.
 * The map holds the objects, while m_owned also lists those already erased from it.
 */
#include "game/GameScreen.h"

#include "foundation/Log.h"
#include "framework/script/Invocation.h"
#include "framework/shell/InputEvent.h"
#include "game/Event.h"
#include "game/GameObject.h"
#include "game/Task.h"

#include <cstdlib>

namespace
{

typedef wf::InvocationImplArg<GameScreen, Event*> ObjectListener;

// Matches parts of names: the exclusion "door" rules out "door_2" and "trapdoor" alike.
bool IsExcluded(const GameObject* object, const std::vector<ph::string>& exclusions)
{
    for (const ph::string& part : exclusions)
        if (object->GetName().find(part) != ph::string::npos)
            return true;
    return false;
}

// The shuffled order of the random selections, shared by every game screen.
struct Permutation
{
    std::vector<size_t> positions;
    size_t count = 0;
    int callsLeft = 0;
};

// Walks the permutation from a random start, calling take(object) for each
// object that is not excluded until `wanted` were taken.
template <class Take>
void WalkPermutation(Permutation& permutation, const std::vector<GameObject*>& ordered, int wanted,
                     const std::vector<ph::string>& exclusions, Take take)
{
    // callsLeft starts at 0, so the first walk shuffles. The order then serves 100 walks, unless
    // the number of objects changes, which could put positions out of range.
    if (permutation.callsLeft <= 0 || ordered.size() != permutation.count)
    {
        permutation.count = ordered.size();
        permutation.positions.resize(permutation.count);
        for (size_t i = 0; i < permutation.count; ++i)
            permutation.positions[i] = i;
        // Swaps places from the last down with a random one at or before them. For 3 objects, i =
        // 3 draws from 0 to 2 for place 2, then i = 2 draws from 0 and 1 for place 1.
        for (size_t i = permutation.count; i >= 2; --i)
        {
            const size_t j = static_cast<size_t>(std::rand()) % i;
            std::swap(permutation.positions[j], permutation.positions[i - 1]);
        }
        permutation.callsLeft = 100;
    }
    --permutation.callsLeft;
    // Without objects there is nothing to start from: the answer is empty.
    if (permutation.count == 0)
        return;
    size_t c = static_cast<size_t>(std::rand()) % permutation.count;
    if (wanted <= 0)
        return;
    int taken = 0;
    // One lap at most, so no object is taken twice and exclusions can leave fewer than wanted.
    // Positions {2, 0, 1} with a start at c = 2 give objects 1, 2, 0.
    for (size_t step = 0; step < permutation.count; ++step)
    {
        if (c >= permutation.count)
            c = 0;
        GameObject* object = ordered[permutation.positions[c]];
        ++c;
        if (IsExcluded(object, exclusions))
            continue;
        take(object);
        if (++taken >= wanted)
            break;
    }
}

} // namespace

GameScreen::GameScreen(const ph::string& name) : ScriptedScreen(name), m_pressed(nullptr), m_nextId(0) {}

GameScreen::~GameScreen()
{
    // Objects may outlive the screen: those in its map lose all their
    // listeners; every object that names it, those it erased from its map
    // before included (a script may keep one and dispatch on it), loses the
    // listeners bound to it and its ownership, so that nothing of theirs
    // reaches the freed screen.
    for (auto& entry : m_objects)
        entry.second->RemoveAllEventListeners();
    // A copy, because OnOwnerGone makes the object erase itself from m_owned, which would break a
    // loop over the set itself.
    const std::set<GameObject*> owned = m_owned;
    for (GameObject* object : owned)
        object->OnOwnerGone();
    m_objectsRoot = nullptr;
    m_objects.clear();
    m_task = nullptr;
}

wf::SpriteElement* GameScreen::CreateObject(const ph::string& name, pr::Animation* animation, float x,
                                            float y, int z, float angleDegrees, float scaleX, float scaleY)
{
    // A known name gives back the existing object as it stands; the other arguments are then
    // ignored.
    auto found = m_objects.find(name);
    if (found != m_objects.end())
        return found->second.get();
    GameObject* object = new GameObject(name);
    object->SetOwner(this);
    object->SetAnimation(animation);
    object->SetPosition(ph::Vector<float>(x, y));
    object->SetZ(z);
    object->SetAngle(angleDegrees * 3.1415927f / 180.0f);
    object->SetScaleVector(ph::Vector<float>(scaleX, scaleY));
    m_objects[name] = object;
    // Ids count up from 0 and are not given out again after a removal, so an old id does not come
    // to mean a later object.
    object->SetCreationId(m_nextId++);
    // The type strings must match those that GameObject's Handle methods dispatch, or the hooks
    // would not run.
    const struct
    {
        const char* type;
        void (GameScreen::*listener)(Event*);
    } listeners[] = {{"InputEvent.Mouse.LeftDown", &GameScreen::OnObjectLeftDown},
                     {"InputEvent.Mouse.LeftUp", &GameScreen::OnObjectLeftUp},
                     {"InputEvent.Mouse.RightDown", &GameScreen::OnObjectRightDown},
                     {"InputEvent.Mouse.RightUp", &GameScreen::OnObjectRightUp}};
    for (const auto& entry : listeners)
    {
        ObjectListener* listener = new ObjectListener(this, entry.listener);
        listener->Autorelease();
        object->addEventListener(entry.type, listener);
    }
    wf::Element* parent = m_objectsRoot ? m_objectsRoot.get() : this;
    parent->Add(object);
    object->Autorelease();
    return object;
}

bool GameScreen::CallObjectHook(const char* name, GameObject* object)
{
    // A script may reach these through an object's dispatch: its error is
    // that script's; from the frame it is logged and the frame goes on.
    bool result = true;
    // The result stays true when the call leaves it alone.
    CallHook(RoadScript, name, true, result, object);
    return result;
}

bool GameScreen::onGameObjectLeftDown(GameObject* object)
{
    return CallObjectHook("onGameObjectLeftDown", object);
}

bool GameScreen::onGameObjectLeftUp(GameObject* object)
{
    return CallObjectHook("onGameObjectLeftUp", object);
}

bool GameScreen::onGameObjectClick(GameObject* object)
{
    return CallObjectHook("onGameObjectClick", object);
}

bool GameScreen::onGameObjectRightDown(GameObject* object)
{
    return CallObjectHook("onGameObjectRightDown", object);
}

bool GameScreen::onGameObjectRightUp(GameObject* object)
{
    return CallObjectHook("onGameObjectRightUp", object);
}

bool GameScreen::onLeftMouseDownAt(const ph::Vector<float>& point)
{
    bool result = true;
    CallHook(RoadFrame, "onLeftMouseDown", true, result, point);
    return result;
}

bool GameScreen::onRightMouseDownAt(const ph::Vector<float>& point)
{
    bool result = true;
    CallHook(RoadFrame, "onRightMouseDown", true, result, point);
    return result;
}

bool GameScreen::HandleLeftMouseDown(wf::InputEvent* event)
{
    return event && onLeftMouseDownAt(event->GetPosition());
}

bool GameScreen::HandleRightMouseDown(wf::InputEvent* event)
{
    return event && onRightMouseDownAt(event->GetPosition());
}

bool GameScreen::RemoveObject(const ph::string& name)
{
    auto found = m_objects.find(name);
    if (found == m_objects.end())
        return false;
    // The map may hold the last reference, so the object is retained before the erase and handed
    // to the pool after it.
    GameObject* object = found->second.get();
    object->Retain();
    m_objects.erase(found);
    object->Autorelease();
    // A later object at the same address must not complete an old press.
    if (m_pressed == object)
        m_pressed = nullptr;
    // Must follow the erase: Destroy first asks the owner to remove the object by name, and
    // finding it still in the map would recurse without end.
    object->Destroy();
    return true;
}

GameObject* GameScreen::GetGameObjectByName(const ph::string& name) const
{
    auto found = m_objects.find(name);
    return found == m_objects.end() ? nullptr : found->second.get();
}

// Searches by creation id, not by position in the map; the id of a removed object gives null.
GameObject* GameScreen::GetObjectAtIndex(int id) const
{
    for (const auto& entry : m_objects)
        if (entry.second->GetCreationId() == id)
            return entry.second.get();
    return nullptr;
}

std::vector<GameObject*> GameScreen::Ordered() const
{
    std::vector<GameObject*> ordered;
    ordered.reserve(m_objects.size());
    for (const auto& entry : m_objects)
        ordered.push_back(entry.second.get());
    return ordered;
}

// Unlike the plain pointers from Ordered, these hold their objects, so the list can outlive a
// removal.
std::vector<ph::Pointer<GameObject>> GameScreen::GetAllObjects() const
{
    std::vector<ph::Pointer<GameObject>> all;
    all.reserve(m_objects.size());
    for (const auto& entry : m_objects)
        all.push_back(entry.second);
    return all;
}

void GameScreen::SetTask(Task* task)
{
    m_task = task;
    if (task)
        task->OnHeldByEngine();
}

Task* GameScreen::GetTask() const
{
    return m_task.get();
}

void GameScreen::SetObjectsRoot(wf::Element* root)
{
    // Setting the same root again must stop here, or the end of the method would destroy the root
    // still in use.
    if (root == m_objectsRoot.get())
        return;
    // Held through the moves: the old root may hold the new one.
    const ph::Pointer<wf::Element> keep(root);
    if (root)
        Add(root);
    // Null brings the objects back under the screen itself. They move before the old root is
    // destroyed, so that they do not go with it.
    wf::Element* target = root ? root : this;
    for (auto& entry : m_objects)
        entry.second->AttachJumpTo(target);
    const ph::Pointer<wf::Element> old = m_objectsRoot;
    if (old)
        old->Destroy();
    m_objectsRoot = root;
}

GameObject* GameScreen::GetRandomObject(const std::vector<ph::string>& exclusions)
{
    const std::vector<GameObject*> ordered = Ordered();
    if (ordered.empty())
        return nullptr;
    GameObject* candidate = nullptr;
    // The third candidate is returned even when it is excluded, so the exclusions are a preference
    // here and null means a screen without objects.
    for (int draws = 0; draws < 3; ++draws)
    {
        candidate = ordered[static_cast<size_t>(std::rand()) % ordered.size()];
        if (!IsExcluded(candidate, exclusions))
            break;
    }
    return candidate;
}

std::vector<GameObject*> GameScreen::GetRandomObjects(int count, const std::vector<ph::string>& exclusions)
{
    // Kept between calls and separate from the one in GetRandomObjectsIndices, so the two methods
    // need not select the same objects.
    static Permutation permutation;
    std::vector<GameObject*> taken;
    WalkPermutation(permutation, Ordered(), count, exclusions,
                    [&taken](GameObject* o) { taken.push_back(o); });
    return taken;
}

std::vector<int> GameScreen::GetRandomObjectsIndices(int count, const std::vector<ph::string>& exclusions)
{
    static Permutation permutation;
    std::vector<int> taken;
    WalkPermutation(permutation, Ordered(), count, exclusions,
                    [&taken](GameObject* o) { taken.push_back(o->GetCreationId()); });
    return taken;
}

GameObject* GameScreen::OwnObject(Event* event) const
{
    if (!event)
        return nullptr;
    // The origin must be a GameObject, and the map must still have an entry under its name; the
    // test compares no pointers.
    GameObject* object = dynamic_cast<GameObject*>(event->GetOrigin());
    if (!object || object->GetName().empty() || m_objects.find(object->GetName()) == m_objects.end())
        return nullptr;
    return object;
}

void GameScreen::OnObjectLeftDown(Event* event)
{
    if (GameObject* object = OwnObject(event))
    {
        // A hook may drop the object and the screen: both outlive the call.
        const ph::Pointer<GameObject> keep(object);
        const ph::Pointer<Screen> hold(this);
        onGameObjectLeftDown(object);
        m_pressed = object;
    }
}

void GameScreen::OnObjectLeftUp(Event* event)
{
    if (GameObject* object = OwnObject(event))
    {
        const ph::Pointer<GameObject> keep(object);
        const ph::Pointer<Screen> hold(this);
        // Runs before the click. If this hook removes the object, RemoveObject clears m_pressed
        // and no click follows.
        onGameObjectLeftUp(object);
        if (object == m_pressed)
            onGameObjectClick(object);
        // Cleared whichever object was released: a press on one and a release on another gives no
        // click, nor does a later release on the first without a new press.
        m_pressed = nullptr;
    }
}

// Right presses are not remembered, so the right button has no click hook.
void GameScreen::OnObjectRightDown(Event* event)
{
    if (GameObject* object = OwnObject(event))
    {
        const ph::Pointer<GameObject> keep(object);
        onGameObjectRightDown(object);
    }
}

void GameScreen::OnObjectRightUp(Event* event)
{
    if (GameObject* object = OwnObject(event))
    {
        const ph::Pointer<GameObject> keep(object);
        onGameObjectRightUp(object);
    }
}
