#pragma once
// The process-wide record through which the layers find the shared services.
// A plain record: each member is written and read where its service lives.
#include <cstdint>

class ENG;
class ENG_Impl;
namespace wf
{
class Application;
class ApplicationWin32;
} // namespace wf
namespace pr
{
class ResourceCache;
class RenderContext;
class Renderer;
} // namespace pr

// The engine's callback type (frame, render, focus, exit and toggle functions).
typedef bool (*engCallback)();

struct EngineContext
{
    static int effectIdCounter;
    static engCallback savedFrameFunc;
    static wf::ApplicationWin32* shell;
    static ENG* appEngine;
    static wf::Application* application;
    static ENG* particleEngine;
    static bool loggingReady;
    static int logVerbosity;
    static pr::ResourceCache* resourceCache;
    static ENG* fontEngine;
    static ENG* spriteEngine;
    static pr::RenderContext* currentRenderContext;
    static pr::RenderContext* defaultRenderContext;
    static ENG* renderEngine;
    static pr::Renderer* renderer;
    static int engineRefCount;
    static ENG_Impl* engineInstance;
    // Stays null: the string tables log through the foundation's own logger
    // and hold no engine reference. Their manager is a function-local static,
    // and its reference would keep the engine alive into static destruction,
    // where the window and GL teardown would run after what they depend on.
    static ENG* stringTableEngine;
    static uint32_t randomSeed;
};
