#pragma once
// A reader of DDS files: the header, the pixel format, and where level 0
// lies. Compressed data stays compressed; the caller decodes when it must.
#include "platform/d3d8/D3D8Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace d3d8
{

struct DdsImage
{
    unsigned width = 0;
    unsigned height = 0;
    unsigned mipCount = 1;
    // The texture format the file's pixels are stored in, as read; 24-bit
    // files report R8G8B8, which textures do not take (convert them).
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // Set when the file is 32-bit with red in the low byte (A8B8G8R8 order).
    bool redFirst = false;
    const uint8_t* level0 = nullptr;
    size_t level0Bytes = 0;
};

bool IsDds(const void* data, size_t size);
// False, with a reason, for a file that is cut short or holds a pixel
// format not read here.
bool ParseDds(const void* data, size_t size, DdsImage* image, std::string* error);

} // namespace d3d8
