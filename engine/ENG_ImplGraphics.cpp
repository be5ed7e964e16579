// Graphics side of the engine core. For now the engine draws nothing: there is
// no device, scenes do not open and every graphics call is a no-op with its
// "nothing there" result. The device layer replaces these bodies.
#include "engine/ENG_Impl.h"

void ENG_Impl::GfxConstruct() {}

void ENG_Impl::GfxDestruct() {}

bool ENG_Impl::GfxInit()
{
    // Without a device the window is still placed for the mode in force.
    SetupWindowStyle();
    return true;
}

void ENG_Impl::GfxDone()
{
    while (textureList)
    {
        engTextureRecord* next = textureList->next;
        delete textureList;
        textureList = next;
    }
    while (targets)
    {
        engRenderTarget* next = targets->next;
        delete targets;
        targets = next;
    }
    currentTarget = nullptr;
    vertices = nullptr;
}

bool ENG_Impl::GfxRestore()
{
    if (!InitBuffers())
        return false;
    return gfxRestoreFunc ? gfxRestoreFunc() : true;
}

bool ENG_Impl::InitBuffers()
{
    primCount = 0;
    primType = ENG_PRIM_QUADS;
    blendMode = -1;
    currentTexture = nullptr;
    currentMask = nullptr;
    return true;
}

void ENG_Impl::FlushBatch(bool endScene)
{
    primCount = 0;
    if (endScene)
        vertices = nullptr;
}

void ENG_Impl::SetBlendMode(int blend)
{
    blendMode = blend;
}

void ENG_Impl::SetProjection(int, int) {}

int ENG_Impl::FormatId(int format)
{
    switch (format)
    {
    case 23: // R5G6B5
        return 1;
    case 24: // X1R5G5B5
        return 2;
    case 25: // A1R5G5B5
        return 3;
    case 22: // X8R8G8B8
        return 4;
    case 21: // A8R8G8B8
        return 5;
    default:
        return 0;
    }
}

void ENG_Impl::GfxSetWindowed(bool value)
{
    // Without a device the mode is only stored.
    if (!device)
    {
        windowed = value;
        return;
    }
}

void ENG_Impl::GfxFpsChanging(int, int) {}

void ENG_Impl::GfxSamplerStatesChanged() {}

bool ENG_Impl::GfxSaveSnapshot(const char*)
{
    return false;
}

bool ENG_Impl::Gfx_BeginScene(engTarget)
{
    return false;
}

void ENG_Impl::Gfx_EndScene()
{
    FlushBatch(true);
}

void ENG_Impl::Gfx_Clear(uint32_t) {}

void ENG_Impl::Gfx_RenderLine(float, float, float, float, uint32_t, float) {}

void ENG_Impl::Gfx_RenderTriple(const engTriple*) {}

void ENG_Impl::Gfx_RenderQuad(const engQuad* quad)
{
    Gfx_RenderMaskedQuad(quad);
}

void ENG_Impl::Gfx_RenderMaskedQuad(const engQuad*) {}

engVertex* ENG_Impl::Gfx_StartBatch(int, engTexture, engTexture, int, int* maxPrim)
{
    if (maxPrim)
        *maxPrim = 0;
    return nullptr;
}

void ENG_Impl::Gfx_FinishBatch(int count)
{
    primCount = count;
}

void ENG_Impl::Gfx_SetClipping(int, int, int, int) {}

void ENG_Impl::Gfx_SetTransform(float, float, float, float, float, float, float) {}

engTarget ENG_Impl::Target_Create(int, int, bool)
{
    return nullptr;
}

void ENG_Impl::Target_Free(engTarget) {}

engTexture ENG_Impl::Target_GetTexture(engTarget target)
{
    return target ? target->texture : nullptr;
}

engTexture ENG_Impl::Texture_Create(int, int)
{
    return nullptr;
}

engTexture ENG_Impl::Texture_Load(const char*, uint32_t, bool)
{
    return nullptr;
}

void ENG_Impl::Texture_Free(engTexture) {}

int ENG_Impl::Texture_GetWidth(engTexture, bool)
{
    return 0;
}

int ENG_Impl::Texture_GetHeight(engTexture, bool)
{
    return 0;
}

uint32_t* ENG_Impl::Texture_Lock(engTexture, bool, int, int, int, int)
{
    return nullptr;
}

void ENG_Impl::Texture_Unlock(engTexture) {}
