/*
 * Creates textures and hands out only those that got a device handle. Each DX8Renderer factory
 * method builds a DX8Texture and passes it through Checked, which releases a failed one and
 * returns null, so callers have just the pointer to test. The base constructor also publishes the
 * object in EngineContext::renderer, where the font and cache code finds it.
 */
#include "render/Renderer.h"

#include "foundation/EngineContext.h"
#include "foundation/Log.h"
#include "render/Texture.h"

#include <cstring>

namespace pr
{
namespace
{

// The new texture when its handle exists; otherwise it is released.
DX8Texture* Checked(DX8Texture* texture)
{
    if (texture->GetHandle())
        return texture;
    texture->Release();
    return nullptr;
}

} // namespace

Renderer::Renderer()
{
    EngineContext::renderer = this;
}

Renderer::~Renderer()
{
    LOG(2) << "renderer destroyed.";
    // A renderer made later may hold the slot by now and must keep it.
    if (EngineContext::renderer == this)
        EngineContext::renderer = nullptr;
}

DX8Renderer::DX8Renderer(IDirect3DDevice8* device) : m_device(device) {}

DX8Texture* DX8Renderer::CreateTextureFromMemory(const void* data, unsigned size, bool mipmap)
{
    return Checked(new DX8Texture(data, size, m_device, mipmap));
}

DX8Texture* DX8Renderer::LoadTexture(const char* path, bool mipmap)
{
    return Checked(new DX8Texture(path, m_device, mipmap));
}

DX8Texture* DX8Renderer::CreateTexture(int width, int height)
{
    return Checked(new DX8Texture(width, height, m_device));
}

DX8Texture* DX8Renderer::CreateWhiteTexture(int width, int height)
{
    DX8Texture* texture = CreateTexture(width, height);
    if (!texture)
        return nullptr;
    void* pixels = texture->Lock(nullptr, LockWrite);
    if (!pixels)
    {
        // A texture whose pixels could not be set would show whatever the
        // device left in it.
        texture->Release();
        return nullptr;
    }
    // Four bytes per surface pixel: 16 by 16 takes 1024 bytes.
    std::memset(pixels, 0xFF,
                static_cast<size_t>(texture->GetSurfaceWidth()) * texture->GetSurfaceHeight() * 4);
    texture->Unlock();
    return texture;
}

} // namespace pr
