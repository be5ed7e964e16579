#pragma once
// The engine that the renderer's drawing, clipping, scene and log calls go
// to: the engine reference itself, unless a test has put a stand-in in its
// place to record those calls. References are always counted on the real one.
class ENG;

namespace pr
{

extern ENG* engineStandIn;

inline ENG* CallTarget(ENG* engine)
{
    return engineStandIn ? engineStandIn : engine;
}

// Null puts the real engine back.
inline void SetEngineStandIn(ENG* standIn)
{
    engineStandIn = standIn;
}

} // namespace pr
