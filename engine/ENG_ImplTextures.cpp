// Render targets and textures: creation, loading from files, sizes and locks.
#include "engine/ENG_Impl.h"
#include "platform/d3d8/D3DX8.h"

#include <cstring>

namespace
{

const char kDdsMagic[] = "DDS ";
// The terminator is left out of the count, since a file holds only the four characters.
const size_t kDdsMagicBytes = 4;

bool LevelDesc(engTexture texture, D3DSURFACE_DESC* desc)
{
    return texture && SUCCEEDED(texture->GetLevelDesc(0, desc));
}

// A linear search that compares handles only. Textures from Texture_Create and render-target
// textures are never put in the list, so they give null here.
const engTextureRecord* FindRecord(const engTextureRecord* list, engTexture texture)
{
    for (; list; list = list->next)
        if (list->texture == texture)
            return list;
    return nullptr;
}

// One side of a texture: the image's (as loaded) or the top level's.
int TextureSide(const engTextureRecord* list, engTexture texture, bool imageSize, bool width)
{
    // The recorded size and the top level can differ. If a 100x60 image sits in a 128x64 texture,
    // the width is 100 with imageSize and 128 without. A texture with no record reports 0 as its
    // image size.
    if (imageSize)
    {
        const engTextureRecord* r = FindRecord(list, texture);
        return r ? (width ? r->width : r->height) : 0;
    }
    D3DSURFACE_DESC desc;
    if (!LevelDesc(texture, &desc))
        return 0;
    return static_cast<int>(width ? desc.Width : desc.Height);
}

// A texture about to go is unbound first: a new texture may come back at the
// same address, and the batch must not take it for the one still bound.
void Unbind(ENG_Impl* e, engTexture texture)
{
    if (!e->device || !texture || (texture != e->currentTexture && texture != e->currentMask))
        return;
    // Queued primitives may still sample this texture, so they are drawn while it is bound. Both
    // slots are then tested separately, because one texture can be image and mask at once.
    e->FlushBatch(false);
    if (texture == e->currentTexture)
        e->device->SetTexture(0, e->currentTexture = nullptr);
    if (texture == e->currentMask)
        e->device->SetTexture(1, e->currentMask = nullptr);
}

} // namespace

engTarget ENG_Impl::Target_Create(int width, int height, bool zbuffer)
{
    if (!device || width <= 0 || height <= 0)
        return nullptr;
    engRenderTarget* t = new engRenderTarget();
    // A render target has to live in the default pool, whose contents do not survive a device
    // reset.
    if (FAILED(D3DXCreateTexture(device, width, height, 1, D3DUSAGE_RENDERTARGET,
                                 presentParams->BackBufferFormat, D3DPOOL_DEFAULT, &t->texture)))
    {
        PostError("Can't create render target texture");
        delete t;
        return nullptr;
    }
    D3DSURFACE_DESC desc;
    // The size is read back because D3DX may adjust the one asked for. The depth surface below
    // uses the real size, as it must not be smaller than the colour surface.
    t->texture->GetLevelDesc(0, &desc);
    t->width = static_cast<int>(desc.Width);
    t->height = static_cast<int>(desc.Height);
    if (zbuffer)
    {
        if (FAILED(device->CreateDepthStencilSurface(t->width, t->height, D3DFMT_D16, D3DMULTISAMPLE_NONE,
                                                     &t->depth)))
        {
            PostError("Can't create render target depth buffer");
            // The target is not in the list yet, so releasing the texture and deleting the record
            // undoes everything.
            t->texture->Release();
            delete t;
            return nullptr;
        }
        t->hasDepth = true;
    }
    t->next = targets;
    targets = t;
    return t;
}

void ENG_Impl::Target_Free(engTarget target)
{
    // Walking the links rather than the nodes lets the head and a middle node be removed the same
    // way. A null target, or one not in the list, ends at the null link and changes nothing.
    engRenderTarget** link = &targets;
    while (*link && *link != target)
        link = &(*link)->next;
    if (!*link)
        return;
    *link = target->next;
    // The device must not go on drawing into a target that is gone.
    if (currentTarget == target)
    {
        if (device && !vertices && screenSurface)
        {
            device->SetRenderTarget(screenSurface, screenDepth);
            // The projection is rebuilt along with the surface, since the screen's size need not
            // match the target's.
            SetProjection(screenWidth, screenHeight);
            device->SetTransform(D3DTS_PROJECTION, projMatrix);
        }
        currentTarget = nullptr;
    }
    // This comes before the release because it may flush primitives that still use the texture.
    Unbind(this, target->texture);
    if (target->texture)
        target->texture->Release();
    if (target->depth)
        target->depth->Release();
    delete target;
}

engTexture ENG_Impl::Target_GetTexture(engTarget target)
{
    // No reference is added: the texture still belongs to the target and goes with it in
    // Target_Free.
    return target ? target->texture : nullptr;
}

engTexture ENG_Impl::Texture_Create(int width, int height)
{
    engTexture t = nullptr;
    // The managed pool lets the texture survive a device reset, and A8R8G8B8 is a format
    // Texture_Lock accepts.
    if (!device || width <= 0 || height <= 0 ||
        FAILED(D3DXCreateTexture(device, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
    {
        PostError("Can't create texture");
        return nullptr;
    }
    return t;
}

engTexture ENG_Impl::Texture_Load(const char* filename, uint32_t size, bool mipmap)
{
    if (!device || !filename)
        return nullptr;
    // The size decides what filename means. Non-zero: it points to an image of that many bytes
    // already in memory. Zero: it is a name for Resource_Load, which also supplies the byte count.
    const void* data = filename;
    uint32_t bytes = size;
    void* loaded = nullptr;
    if (size == 0)
    {
        loaded = Resource_Load(filename, &bytes);
        if (!loaded)
            return nullptr;
        data = loaded;
    }
    // A DDS file keeps its own format when the device takes it; every other
    // image is tried as 32-bit colour first.
    const bool dds = bytes >= kDdsMagicBytes && std::memcmp(data, kDdsMagic, kDdsMagicBytes) == 0;
    // The second entry is the fallback. A compressed DDS first keeps its format and is expanded to
    // 32-bit only if that fails; a PNG goes the other way round.
    const D3DFORMAT attempts[2] = {dds ? D3DFMT_UNKNOWN : D3DFMT_A8R8G8B8,
                                   dds ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN};
    engTexture texture = nullptr;
    D3DXIMAGE_INFO info;
    std::memset(&info, 0, sizeof info);
    for (D3DFORMAT format : attempts)
    {
        if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(
                device, data, bytes, D3DX_DEFAULT, D3DX_DEFAULT, mipmap ? D3DX_DEFAULT : 1, 0, format,
                D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &texture)))
            break;
        texture = nullptr;
    }
    // D3DX has copied the pixels by now, so the buffer is freed on success and failure alike. A
    // caller's own memory leaves loaded null and is not touched.
    if (loaded)
        Resource_Free(loaded);
    if (!texture)
    {
        PostError("Can't create texture");
        return nullptr;
    }
    engTextureRecord* record = new engTextureRecord();
    record->texture = texture;
    // The info structure describes the source image, not the texture made from it.
    record->width = static_cast<int>(info.Width);
    record->height = static_cast<int>(info.Height);
    record->next = textureList;
    textureList = record;
    return texture;
}

void ENG_Impl::Texture_Free(engTexture texture)
{
    if (!texture)
        return;
    // The record goes before the texture does. If it stayed, a later texture at the same address
    // would be given this one's image size.
    for (engTextureRecord** link = &textureList; *link; link = &(*link)->next)
    {
        if ((*link)->texture == texture)
        {
            engTextureRecord* gone = *link;
            *link = gone->next;
            delete gone;
            break;
        }
    }
    Unbind(this, texture);
    texture->Release();
}

int ENG_Impl::Texture_GetWidth(engTexture texture, bool imageSize)
{
    return TextureSide(textureList, texture, imageSize, true);
}

int ENG_Impl::Texture_GetHeight(engTexture texture, bool imageSize)
{
    return TextureSide(textureList, texture, imageSize, false);
}

uint32_t* ENG_Impl::Texture_Lock(engTexture texture, bool readOnly, int left, int top, int width, int height)
{
    D3DSURFACE_DESC desc;
    // The result is addressed as 32-bit pixels, so other formats, compressed ones included, are
    // refused with null and no posted error.
    if (!LevelDesc(texture, &desc) || (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return nullptr;
    // The right and bottom edges are exclusive: left 8 with width 16 covers columns 8 to 23. If
    // width or height is 0, the rectangle is dropped and the whole level is locked.
    const RECT rect = {left, top, left + width, top + height};
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, width && height ? &rect : nullptr,
                                 readOnly ? D3DLOCK_READONLY : 0)))
    {
        PostError("Can't lock texture");
        return nullptr;
    }
    // This is the top-left pixel of the locked rectangle, not of the texture. It is valid until
    // Texture_Unlock.
    return static_cast<uint32_t*>(locked.pBits);
}

void ENG_Impl::Texture_Unlock(engTexture texture)
{
    if (texture)
        texture->UnlockRect(0);
}
