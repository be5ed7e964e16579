#pragma once
// Conventions shared by every script registration of the engine:
//  - engine-owned objects go to scripts as plain pointers;
//  - points, rectangles and string vectors go by value;
//  - classes that scripts construct are held by ph::Pointer<ph::RefCounter>;
//    a script-made object starts with two references (the holder's and its
//    creation reference);
//  - adopting calls move the holder's reference into the current autorelease
//    pool, after which the receiver's own retain keeps the object alive;
//  - autoreleasing factories hand their creation reference to the current pool.
// luabind turns a C++ exception thrown by a bound function into a Lua error, so
// no exception unwinds through Lua.
#include "foundation/AutoreleasePool.h"
#include "foundation/Pointer.h"

#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace ph
{

// Found by luabind's holder through argument-dependent lookup when an argument
// is adopted: the holder gives up its counted reference to the current pool.
template <class T> void release_ownership(Pointer<T>& p)
{
    T* raw = p.Detach();
    if (raw)
        raw->Autorelease();
}

// Factory hand-over: the creation reference goes to the current pool.
template <class T> T* AutoreleaseNew(T* object)
{
    if (object)
        object->Autorelease();
    return object;
}

// Bound as the "__init" of a class that scripts may not construct while its
// base may: the base's constructor would otherwise make a base object under
// this class's name, and the class's own methods would read past it.
template <const char* Refusal> void RefuseScriptConstruction(const luabind::argument&)
{
    throw std::runtime_error(Refusal);
}

// Scripts pass colours and flags as plain numbers; 32-bit unsigned values wrap
// modulo 2^32 as they did on the original platform (-1 is 0xFFFFFFFF).
inline uint32_t LuaNumberToDWORD(double value)
{
    if (!(value > -9.0e18 && value < 9.0e18))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// Script numbers are doubles: one beyond the float range becomes an infinity
// of its sign rather than an undefined conversion, for the callee to refuse.
inline float LuaNumberToFloat(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace ph
