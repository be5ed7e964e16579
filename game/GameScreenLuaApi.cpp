/*
 * Publishes the game screen to scripts and converts between Lua values and C++ containers on the
 * way. A script's exclusion list becomes a string vector before the screen is asked, and the
 * vector that comes back becomes a new Lua table. The hooks get default bodies under the same
 * names that the screen passes to CallHook, so a script class can override just those it needs.
 */
#include "foundation/LuaApi.h"
#include "game/GameObject.h"
#include "game/GameScreen.h"
#include "game/ScriptRegistrations.h"
#include "game/Task.h"

#include <vector>

namespace
{

typedef std::vector<ph::string> StringVector;

// The exclusion list: a "vector_string", or a plain table of strings; anything
// else excludes nothing.
StringVector Exclusions(const luabind::object& value)
{
    // The cast may succeed and still hold a null pointer, hence the second test before the
    // dereference. The list is copied out, so what the script does to its own later has no effect
    // here.
    if (boost::optional<const StringVector*> list = luabind::object_cast_nothrow<const StringVector*>(value))
        if (*list)
            return **list;
    // Table entries that do not convert to a string are skipped one by one, without giving up the
    // rest. The order of the walk does not matter, as a name is excluded by any matching part.
    StringVector strings;
    if (luabind::type(value) == LUA_TTABLE)
        for (luabind::iterator it(value), end; it != end; ++it)
            if (boost::optional<ph::string> text = luabind::object_cast_nothrow<ph::string>(*it))
                strings.push_back(*text);
    return strings;
}

template <class T> luabind::object ToTable(lua_State* L, const std::vector<T>& values)
{
    // Lua arrays start at 1, so values[0] goes to table[1]. Without values the script gets an
    // empty table, not nil, and can loop over it unchecked.
    luabind::object table = luabind::newtable(L);
    for (size_t i = 0; i < values.size(); ++i)
        table[i + 1] = values[i];
    return table;
}

GameObject* RandomObject(GameScreen& screen, const luabind::object& exclusions)
{
    return screen.GetRandomObject(Exclusions(exclusions));
}

// luabind supplies the lua_State itself; a script passes only the count and the exclusions, as in
// screen:GetRandomObjects(3, {"door"}).
luabind::object RandomObjects(GameScreen& screen, lua_State* L, int count, const luabind::object& exclusions)
{
    return ToTable(L, screen.GetRandomObjects(count, Exclusions(exclusions)));
}

luabind::object RandomObjectsIndices(GameScreen& screen, lua_State* L, int count,
                                     const luabind::object& exclusions)
{
    return ToTable(L, screen.GetRandomObjectsIndices(count, Exclusions(exclusions)));
}

luabind::object AllObjects(const GameScreen& screen, lua_State* L)
{
    return ToTable(L, screen.GetAllObjects());
}

// The registered defaults of the game hooks: a press counts as handled.
bool DefaultObjectHook(GameScreen&, GameObject*)
{
    return true;
}
bool DefaultPointHook(GameScreen&, const ph::Vector<float>&)
{
    return true;
}

} // namespace

// The ph::Pointer argument of class_ is the holder: a screen constructed by a script is kept by a
// counted reference, so the engine can share it with the script. RemoveObject and DestroyObject
// are two script names for one method.
void RegisterGameScreenLuaApi(lua_State* L)
{
    using namespace luabind;
    // "CreateObject" is the one registered on "Screen": it dispatches to the
    // game screen's own.
    module(L)[class_<GameScreen, ScriptedScreen, ph::Pointer<ph::RefCounter>>("GameScreen")
                  .def(constructor<const ph::string&>())
                  .def("RemoveObject", &GameScreen::RemoveObject)
                  .def("DestroyObject", &GameScreen::RemoveObject)
                  .def("GetGameObjectByName", &GameScreen::GetGameObjectByName)
                  .def("GetRandomObject", &RandomObject)
                  .def("GetRandomObjects", &RandomObjects)
                  .def("GetRandomObjectsIndices", &RandomObjectsIndices)
                  .def("GetObjectAtIndex", &GameScreen::GetObjectAtIndex)
                  .def("onGameObjectLeftDown", &DefaultObjectHook)
                  .def("onGameObjectLeftUp", &DefaultObjectHook)
                  .def("onGameObjectRightDown", &DefaultObjectHook)
                  .def("onGameObjectRightUp", &DefaultObjectHook)
                  .def("onGameObjectClick", &DefaultObjectHook)
                  .def("onLeftMouseDown", &DefaultPointHook)
                  .def("onRightMouseDown", &DefaultPointHook)
                  .def("GetTask", &GameScreen::GetTask)
                  .def("SetTask", &GameScreen::SetTask)
                  .def("SetObjectsRoot", &GameScreen::SetObjectsRoot)
                  .def("GetAllObjects", &AllObjects)];
}
