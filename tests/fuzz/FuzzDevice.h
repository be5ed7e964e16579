#pragma once
// A Direct3D device that draws nothing (the recording stand-in), for targets
// that load textures: no window and no GL are needed.
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3D8Recording.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz
{

inline IDirect3DDevice8* RecordingDevice()
{
    static IDirect3DDevice8* device = []
    {
        static d3d8::RecordingAdapter adapter;
        d3d8::RecordingDriver::Install(&adapter);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.Windowed = TRUE;
        IDirect3DDevice8* made = nullptr;
        if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &made)))
            Fail("no recording device");
        return made;
    }();
    return device;
}

} // namespace fuzz
