// Texture files (PNG, JPEG, DDS and whatever else a data folder may hold)
// loaded as the renderer loads them, on the recording device: a damaged file
// gives no texture; a loaded one has the size its header gave and reads back.
#include "render/Texture.h"
#include "tests/fuzz/FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IDirect3DDevice8* device = (fuzz::QuietLog(), fuzz::RecordingDevice());
    for (bool mipmap : {false, true})
    {
        pr::DX8Texture* texture = new pr::DX8Texture(data, static_cast<unsigned>(size), device, mipmap);
        if (texture->GetHandle())
        {
            fuzz::Check(texture->GetImageWidth() > 0 && texture->GetImageWidth() <= 4096 &&
                            texture->GetImageHeight() > 0 && texture->GetImageHeight() <= 4096,
                        "a texture of an impossible size");
            texture->TestAlpha(texture->GetImageWidth() - 1, texture->GetImageHeight() - 1, 1);
            const pr::TextureRect all(0, 0, 0, 0);
            if (texture->Lock(&all, pr::LockReadOnly))
                texture->Unlock();
        }
        texture->Release();
        if (!mipmap && size > 64 * 1024)
            break; // one load is enough for a large file
    }
    return 0;
}
