/*
 * Owns a Direct3D 8 texture, created blank at a given size or decoded from image bytes, and hands
 * out its pixels. Bytes from a file or from memory go through LoadFromMemory, which tries two
 * pixel formats in turn. Two sizes are kept, the image's own and that of the top surface, which
 * Direct3D may round up. Pixels are reached through Lock, and each successful Lock needs an
 * Unlock, as in TestAlpha and UploadVideoFrame.
 */
#include "render/Texture.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Pointer.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DX8.h"
#include "render/VideoFrame.h"

#include <cstring>

namespace pr
{
namespace
{

const char kDdsMagic[4] = {'D', 'D', 'S', ' '};

// One text shared by every texture: read it straight after a failed load, as Font::Load does,
// because the next load overwrites or clears it.
ph::string lastTextureError;

void LogCreateFailure(const ph::string& why)
{
    lastTextureError = why;
    LOG(2) << "Can't create texture.";
}

} // namespace

DX8Texture::DX8Texture(int width, int height, IDirect3DDevice8* device) : m_texture(nullptr), m_device(device)
{
    // The size is tested before the cast: a negative int turned into UINT would ask for an
    // enormous texture.
    if (width <= 0 || height <= 0 || !device ||
        FAILED(D3DXCreateTexture(device, static_cast<UINT>(width), static_cast<UINT>(height), 1, 0,
                                 D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture)))
    {
        m_texture = nullptr;
        LogCreateFailure("no texture of that size");
        return;
    }
    m_imageWidth = width;
    m_imageHeight = height;
    ReadSurfaceSize();
    lastTextureError.clear();
}

DX8Texture::DX8Texture(const char* path, IDirect3DDevice8* device, bool mipmap)
    : m_texture(nullptr), m_device(device)
{
    ph::Pointer<ph::IInputStream> stream(ph::FileSystem::Instance()->OpenInput(path ? path : ""), ph::Adopt);
    if (!stream)
    {
        lastTextureError = "the file is missing";
        return;
    }
    const int size = stream->GetSize();
    const void* data = size > 0 ? stream->GetData() : nullptr;
    if (data)
        LoadFromMemory(data, static_cast<unsigned>(size), mipmap);
    else
        LogCreateFailure("the file is empty");
}

DX8Texture::DX8Texture(const void* data, unsigned size, IDirect3DDevice8* device, bool mipmap)
    : m_texture(nullptr), m_device(device)
{
    LoadFromMemory(data, size, mipmap);
}

const ph::string& LastTextureError()
{
    return lastTextureError;
}

DX8Texture::~DX8Texture()
{
    if (m_texture)
        m_texture->Release();
}

bool DX8Texture::LoadFromMemory(const void* data, unsigned size, bool mipmap)
{
    // Released first, so that loading again does not leak the old texture and a failed load leaves
    // none behind.
    if (m_texture)
    {
        m_texture->Release();
        m_texture = nullptr;
    }
    if (data && size > 0 && m_device)
    {
        // A DDS file keeps its own format when the device takes it; every other
        // image is stored as 32-bit colour with alpha first.
        const bool dds = size >= sizeof kDdsMagic && std::memcmp(data, kDdsMagic, sizeof kDdsMagic) == 0;
        // D3DFMT_UNKNOWN lets D3DX take the format from the file. The other choice follows as a
        // fallback, so a DDS whose format the device refuses is tried again as A8R8G8B8.
        const D3DFORMAT attempts[2] = {dds ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8,
                                       dds ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN};
        for (D3DFORMAT format : attempts)
        {
            D3DXIMAGE_INFO info{};
            // Zero levels asks for the full mipmap chain, 1 for the top level alone.
            // D3DX_FILTER_NONE leaves the image unscaled: where sizes are rounded up to powers of
            // two, a 100x60 image fills one corner of a 128x64 surface.
            if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
                    m_device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, mipmap ? 0 : 1, 0, format,
                    D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &m_texture)) &&
                m_texture)
            {
                m_imageWidth = static_cast<int>(info.Width);
                m_imageHeight = static_cast<int>(info.Height);
                ReadSurfaceSize();
                lastTextureError.clear();
                return true;
            }
            m_texture = nullptr;
        }
    }
    const char* why = D3DXGetLastImageError();
    LogCreateFailure(why && *why ? why : "the image cannot be made into a texture");
    return false;
}

void DX8Texture::ReadSurfaceSize()
{
    D3DSURFACE_DESC desc{};
    if (m_texture && SUCCEEDED(m_texture->GetLevelDesc(0, &desc)))
    {
        m_surfaceWidth = static_cast<int>(desc.Width);
        m_surfaceHeight = static_cast<int>(desc.Height);
    }
}

void* DX8Texture::Lock(const TextureRect* rect, int mode)
{
    if (!m_texture)
        return nullptr;
    D3DSURFACE_DESC desc{};
    // Callers treat a pixel as four bytes. A DDS kept in a compressed format does not fit that, so
    // it gives null here.
    if (FAILED(m_texture->GetLevelDesc(0, &desc)) ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return nullptr;
    RECT region;
    const RECT* regionPtr = nullptr;
    if (rect && rect->GetWidth() != 0 && rect->GetHeight() != 0)
    {
        // A region that leaves the surface would hand out a pointer past its end.
        const long long x = rect->GetX(), y = rect->GetY(), w = rect->GetWidth(), h = rect->GetHeight();
        // The sums are 64-bit, so x + w cannot overflow. On a 128-wide surface x = 120 with w = 8
        // ends at 128 and passes; w = 9 is refused.
        if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > desc.Width || y + h > desc.Height)
            return nullptr;
        region.left = static_cast<LONG>(x);
        region.top = static_cast<LONG>(y);
        region.right = static_cast<LONG>(x + w);
        region.bottom = static_cast<LONG>(y + h);
        regionPtr = &region;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(m_texture->LockRect(0, &locked, regionPtr, mode == LockReadOnly ? D3DLOCK_READONLY : 0)) ||
        !locked.pBits)
        return nullptr;
    m_flags |= Locked;
    return locked.pBits;
}

void DX8Texture::Unlock()
{
    if (m_texture)
        m_texture->UnlockRect(0);
    m_flags &= ~Locked;
}

bool DX8Texture::TestAlpha(int x, int y, unsigned threshold)
{
    const TextureRect pixel(x, y, 1, 1);
    // A point outside the surface makes Lock return null, so the answer is false there even for a
    // threshold of 0.
    const unsigned char* p = static_cast<const unsigned char*>(Lock(&pixel, LockReadOnly));
    if (!p)
        return false;
    // A8R8G8B8 is a little-endian 32-bit value: its bytes run blue, green, red, alpha.
    const unsigned alpha = p[3];
    Unlock();
    return alpha >= threshold;
}

void DX8Texture::Bind()
{
    if (m_device)
        m_device->SetTexture(0, m_texture);
}

void DX8Texture::UploadVideoFrame(const ph::Data<unsigned int>* frame)
{
    // The product is taken in 64 bits. A 320x240 image needs at least 76800 entries; a longer
    // buffer is accepted.
    if (!frame || !frame->buffer || frame->count < 0 ||
        static_cast<long long>(frame->count) < static_cast<long long>(m_imageWidth) * m_imageHeight)
    {
        LOG(3) << "video frame shorter than its texture: not uploaded";
        return;
    }
    unsigned char* pixels = static_cast<unsigned char*>(Lock(nullptr, LockWrite));
    if (!pixels)
        return;
    ConvertVideoFrame(frame->buffer, static_cast<size_t>(frame->count), m_imageWidth, m_imageHeight, pixels,
                      m_surfaceWidth);
    Unlock();
}

} // namespace pr
