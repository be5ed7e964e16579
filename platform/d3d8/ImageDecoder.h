#pragma once
// PNG and JPEG files decoded to B,G,R,A rows through libpng and libjpeg-turbo.
// The size is read from the file's header and checked before any pixel
// buffer exists; a damaged or truncated file fails as a whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d8
{

enum class ImageKind
{
    Png,
    Jpeg,
    Other
};

// The kind of image the bytes begin like.
ImageKind DetectImage(const void* data, size_t size);

// The name of a format recognised by its first bytes that is not decoded
// here ("BMP", "GIF"...), or null.
const char* UnsupportedImageFormat(const void* data, size_t size);

struct DecodedImage
{
    unsigned width = 0;
    unsigned height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> bgra; // width × height × 4 bytes, rows top first
};

enum class DecodeResult
{
    Ok,
    Damaged,  // error says why
    TooLarge, // the header's size exceeds maxWidth × maxHeight
};

// Decodes a PNG or a JPEG (by DetectImage). Nothing larger than maxWidth ×
// maxHeight is allocated.
DecodeResult DecodeImage(const void* data, size_t size, unsigned maxWidth, unsigned maxHeight,
                         DecodedImage* image, std::string* error);

} // namespace d3d8
