#pragma once
// Counted 32-bit images on the Direct3D device: what sprites draw with, what
// hit tests read single pixels of, what the texture loader merges alpha into
// and what the movie element uploads decoded frames into.
#include "foundation/Data.h"
#include "foundation/Pointer.h"
#include "foundation/Rect.h"
#include "foundation/RefCounter.h"
#include "foundation/String.h"

#include <cstdint>

struct IDirect3DTexture8;
struct IDirect3DDevice8;

namespace pr
{

typedef ph::Rect_t<int> TextureRect;

// Lock modes: read-only, and the two write modes callers use.
enum
{
    LockReadOnly = 1,
    LockWrite = 2,
    LockReadWrite = 3
};

class Texture : public ph::RefCounter
{
public:
    enum
    {
        Locked = 1
    };

    // The picture as decoded (or as requested).
    int GetImageWidth() const { return m_imageWidth; }
    int GetImageHeight() const { return m_imageHeight; }
    // Level 0 on the device, which may be larger than the picture; 0 until known.
    int GetSurfaceWidth() const { return m_surfaceWidth; }
    int GetSurfaceHeight() const { return m_surfaceHeight; }
    bool IsLocked() const { return (m_flags & Locked) != 0; }

    // The engine core's texture handle; null when creation failed.
    virtual IDirect3DTexture8* GetHandle() = 0;
    virtual IDirect3DTexture8* GetNativeTexture() = 0;
    // Pixels of the region (the whole level for a null rectangle or one of
    // zero width or height): 4 bytes each, B G R A, rows of surface width x 4
    // bytes. Null when the format is not 32-bit, the region leaves the surface
    // or the device refuses.
    virtual void* Lock(const TextureRect* rect, int mode) = 0;
    virtual void Unlock() = 0;
    // Whether the pixel's alpha is at least `threshold`; false when it cannot be read.
    virtual bool TestAlpha(int x, int y, unsigned threshold) = 0;
    virtual void Bind() = 0;
    virtual void GenerateAlphaTestCache(unsigned n) = 0;

protected:
    Texture() : m_imageWidth(0), m_imageHeight(0), m_surfaceWidth(0), m_surfaceHeight(0), m_flags(0) {}

    int m_imageWidth, m_imageHeight;
    int m_surfaceWidth, m_surfaceHeight;
    int m_flags;
};

// A texture that accepts decoded video frames.
class VideoTexture : public Texture
{
public:
    // `frame` holds image width x image height words (bytes Cr, Cb, Y, unused).
    // A frame shorter than that is not uploaded.
    virtual void UploadVideoFrame(const ph::Data<unsigned int>* frame) = 0;
};

// Why the last texture made from a file or from memory could not be made
// ("the file is empty", the decoder's reason); empty when it was made.
const ph::string& LastTextureError();

class DX8Texture : public VideoTexture
{
public:
    // An empty one-level texture of that image size.
    DX8Texture(int width, int height, IDirect3DDevice8* device);
    // Decoded from a file read whole through ph::FileSystem.
    DX8Texture(const char* path, IDirect3DDevice8* device, bool mipmap);
    // Decoded from an image in memory (PNG, JPEG or DDS).
    DX8Texture(const void* data, unsigned size, IDirect3DDevice8* device, bool mipmap);
    ~DX8Texture() override;

    bool LoadFromMemory(const void* data, unsigned size, bool mipmap);

    IDirect3DTexture8* GetHandle() override { return m_texture; }
    IDirect3DTexture8* GetNativeTexture() override { return m_texture; }
    void* Lock(const TextureRect* rect, int mode) override;
    void Unlock() override;
    bool TestAlpha(int x, int y, unsigned threshold) override;
    void Bind() override;
    void GenerateAlphaTestCache(unsigned) override {}
    void UploadVideoFrame(const ph::Data<unsigned int>* frame) override;

private:
    void ReadSurfaceSize();

    IDirect3DTexture8* m_texture;
    IDirect3DDevice8* m_device; // not retained: the engine core owns it
};

} // namespace pr
