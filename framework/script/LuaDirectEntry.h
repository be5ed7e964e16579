#pragma once
// Direct entries for the hot methods that scripts call on many objects every
// frame (an element's position, opacity, angle...). The binding's entry scores
// every overload and converts each argument before it calls; a direct entry
// reads the one form of call a method with a single overload accepts
// (receiver, exact count, exact Lua types) and calls it at once. Every other
// call goes on to the binding's own entry, which checks it and reports it with
// its own message, so no script sees a difference.
//
// The direct entry keeps the binding's upvalues, so the binding still knows
// it as its own: a subclass that registers an overload of the same name
// chains onto it as before, and the error messages name the same candidates.
//
// Written against the layout of luabind 0.9.1 as tools/setup.sh builds it: a
// class's methods in the table of its class_rep, each a C closure whose first
// upvalue holds its function_object, overloads chained by `next`, and
// get_instance/registered_class for the receiver. Where a later version lays
// them out otherwise, Install keeps the binding's entries and no script sees a
// difference but the speed; IsInstalled lets a test catch that.
#include <luabind/detail/call.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/make_function.hpp>

#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ph
{
namespace direct_entry
{

// The argument types a direct entry reads: those the binding takes only from
// a Lua value of exactly one type.
template <class T> struct Arg;

template <> struct Arg<float>
{
    static bool Matches(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
    // As the binding converts it.
    static float Read(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }
};

template <> struct Arg<bool>
{
    static bool Matches(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN; }
    static bool Read(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};

inline void Push(lua_State* L, float value)
{
    lua_pushnumber(L, value);
}

inline void Push(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
}

template <class... A, size_t... I> bool ArgsMatch([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
{
    return (Arg<A>::Matches(L, static_cast<int>(I) + 2) && ...);
}

// The receiver as the binding would take it for a method of C; null where
// the binding would refuse it or would need its own rules.
template <class C> C* Receiver(lua_State* L, bool constMethod)
{
    luabind::detail::object_rep* object = luabind::detail::get_instance(L, 1);
    if (!object || (!constMethod && object->is_const()))
        return nullptr;
    const std::pair<void*, int> cast = object->get_instance(luabind::detail::registered_class<C>::id);
    return cast.second >= 0 ? static_cast<C*>(cast.first) : nullptr;
}

// The binding's own entry, with its checks and its messages.
inline int BindingEntry(lua_State* L)
{
    const luabind::detail::function_object* binding =
        *static_cast<luabind::detail::function_object* const*>(lua_touserdata(L, lua_upvalueindex(1)));
    return binding->entry(L);
}

// What a direct entry needs to know of a method: its class, whether it is
// const, and how to read its arguments and push its result.
template <class C, bool Const, class R, class... A> struct Signature
{
    using Class = C;
    static constexpr bool kConst = Const;
    static constexpr size_t kArity = sizeof...(A);

    static bool Matches(lua_State* L)
    {
        return ArgsMatch<std::decay_t<A>...>(L, std::index_sequence_for<A...>());
    }

    template <auto Method, size_t... I> static int Call(lua_State* L, C* self, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            (self->*Method)(Arg<std::decay_t<A>>::Read(L, static_cast<int>(I) + 2)...);
            return 0;
        }
        else
        {
            Push(L, (self->*Method)(Arg<std::decay_t<A>>::Read(L, static_cast<int>(I) + 2)...));
            return 1;
        }
    }
};

template <auto Method> struct Entry;
template <class C, class R, class... A, R (C::*Method)(A...)>
struct Entry<Method> : Signature<C, false, R, A...>
{
};
template <class C, class R, class... A, R (C::*Method)(A...) const>
struct Entry<Method> : Signature<C, true, R, A...>
{
};

template <auto Method> int Call(lua_State* L)
{
    using E = Entry<Method>;
    using C = typename E::Class;
    C* self = nullptr;
    if (lua_gettop(L) == static_cast<int>(E::kArity) + 1 && E::Matches(L))
        self = Receiver<C>(L, E::kConst);
    if (!self)
        return BindingEntry(L);
    int results = 0;
    bool failed = false;
    // As the binding does: a C++ exception becomes a script error.
    try
    {
        results = E::template Call<Method>(L, self, std::make_index_sequence<E::kArity>());
    }
    catch (...)
    {
        failed = true;
        luabind::detail::handle_exception_aux(L);
    }
    if (failed)
        return lua_error(L);
    return results;
}

// Puts the direct entry in place of the method `name` of Method's class, which
// must be registered already; a name the binding does not hold as one
// function of a single overload keeps the binding's entry.
template <auto Method> void Install(lua_State* L, const char* name)
{
    using C = typename Entry<Method>::Class;
    luabind::detail::class_rep* cls = luabind::detail::class_registry::get_registry(L)->find_class(typeid(C));
    if (!cls)
        return;
    cls->get_table(L);
    const int table = lua_gettop(L);
    lua_pushstring(L, name);
    lua_rawget(L, table);
    const int binding = lua_gettop(L);
    bool single = false;
    if (lua_iscfunction(L, binding) && luabind::detail::is_luabind_function(L, binding) &&
        lua_getupvalue(L, binding, 1))
    {
        const auto* function = *static_cast<luabind::detail::function_object* const*>(lua_touserdata(L, -1));
        single = function && function->next == nullptr;
        lua_pop(L, 1);
    }
    if (single)
    {
        int upvalues = 0;
        while (lua_getupvalue(L, binding, upvalues + 1))
            ++upvalues;
        lua_pushcclosure(L, &Call<Method>, upvalues);
        lua_pushstring(L, name);
        lua_insert(L, -2);
        lua_rawset(L, table);
    }
    lua_settop(L, table - 1);
}

// Whether the method `name` of the class `in` (Method's class by default; a
// subclass registered after the install takes the entry too) is Method's
// direct entry.
template <auto Method>
bool IsInstalled(lua_State* L, const char* name,
                 const std::type_info& in = typeid(typename Entry<Method>::Class))
{
    luabind::detail::class_rep* cls = luabind::detail::class_registry::get_registry(L)->find_class(in);
    if (!cls)
        return false;
    cls->get_table(L);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    const bool installed = lua_tocfunction(L, -1) == &Call<Method>;
    lua_pop(L, 2);
    return installed;
}

} // namespace direct_entry
} // namespace ph
