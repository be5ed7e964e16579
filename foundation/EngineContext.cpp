/*
 * Gives the shared service pointers, counters and flags their storage and their null, zero or
 * false start. These are constant initialisers, so the values are in place before the constructors
 * of dynamically initialised statics run.
 */
#include "foundation/EngineContext.h"

int EngineContext::effectIdCounter = 0;
engCallback EngineContext::savedFrameFunc = nullptr;
wf::ApplicationWin32* EngineContext::shell = nullptr;
ENG* EngineContext::appEngine = nullptr;
wf::Application* EngineContext::application = nullptr;
ENG* EngineContext::particleEngine = nullptr;
bool EngineContext::loggingReady = false;
// At 0, LOG(0) passes and LOG(1) is skipped until the verbosity is raised.
int EngineContext::logVerbosity = 0;
pr::ResourceCache* EngineContext::resourceCache = nullptr;
ENG* EngineContext::fontEngine = nullptr;
ENG* EngineContext::spriteEngine = nullptr;
pr::RenderContext* EngineContext::currentRenderContext = nullptr;
pr::RenderContext* EngineContext::defaultRenderContext = nullptr;
ENG* EngineContext::renderEngine = nullptr;
pr::Renderer* EngineContext::renderer = nullptr;
int EngineContext::engineRefCount = 0;
ENG_Impl* EngineContext::engineInstance = nullptr;
ENG* EngineContext::stringTableEngine = nullptr;
uint32_t EngineContext::randomSeed = 0;
