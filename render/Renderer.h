#pragma once
// The rendering back end. In this engine it is the factory of textures on the
// engine core's device; all drawing of quads goes through the engine core.
#include "foundation/RefCounter.h"

struct IDirect3DDevice8;

namespace pr
{

class DX8Texture;

class Renderer : public ph::RefCounter
{
public:
    // Each returns a new texture carrying the caller's reference, or null when
    // it could not be created or decoded ("Can't create texture." is logged).
    // The mip flag asks for a full chain; every caller asks for one level.
    virtual DX8Texture* CreateTextureFromMemory(const void* data, unsigned size, bool mipmap) = 0;
    // Read whole through ph::FileSystem, relative to its base folder.
    virtual DX8Texture* LoadTexture(const char* path, bool mipmap) = 0;
    virtual DX8Texture* CreateTexture(int width, int height) = 0;
    // Opaque white, every byte of the surface 0xFF.
    virtual DX8Texture* CreateWhiteTexture(int width, int height) = 0;

protected:
    // Registers itself as the process-wide renderer.
    Renderer();
    ~Renderer() override;
};

class DX8Renderer : public Renderer
{
public:
    // The device stays the engine core's: it is not retained. Textures made
    // here keep their own device pointer and may outlive the renderer.
    explicit DX8Renderer(IDirect3DDevice8* device);

    DX8Texture* CreateTextureFromMemory(const void* data, unsigned size, bool mipmap) override;
    DX8Texture* LoadTexture(const char* path, bool mipmap) override;
    DX8Texture* CreateTexture(int width, int height) override;
    DX8Texture* CreateWhiteTexture(int width, int height) override;

    IDirect3DDevice8* GetDevice() const { return m_device; }

private:
    IDirect3DDevice8* m_device;
};

} // namespace pr
