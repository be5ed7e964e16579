/*
 * Sniffs the first bytes of a memory buffer and passes it to libpng or libjpeg, each set up to
 * write 4-byte B,G,R,A rows into the caller's image. For each library an outer function builds the
 * job and the library objects, an inner one holds the setjmp and decodes, and the error callbacks
 * store a message in the job and jump back. The outer function then destroys the library state
 * however the inner one ended, and copies the message and result out. A job starts as Damaged and
 * turns Ok only as the last step, so an early exit needs no result of its own unless the image is
 * too large.
 */
#include "platform/d3d8/ImageDecoder.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace d3d8
{
namespace
{

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size is compared first, so a buffer shorter than the prefix, even an empty one, is never
// read past its end.
bool StartsWith(const void* data, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

// Both decoders leave an error by longjmp. Everything they change therefore
// lives in a job outside the function that calls setjmp: a local changed
// after setjmp holds no defined value once the jump has landed.
struct PngJob
{
    const uint8_t* data;
    size_t size;
    // Bytes already given to libpng. It never passes size, so size - offset cannot wrap.
    size_t offset;
    unsigned maxWidth;
    unsigned maxHeight;
    DecodedImage* image;
    // Pointers into image->bgra, one per row. Held here, the vector is freed by the job's
    // destructor in DecodePng even when libpng jumps out of the read.
    std::vector<png_bytep> rows;
    DecodeResult result;
    char error[200];
};

// libpng requires that this handler does not return. The message is copied into the job first, cut
// to 199 characters if longer, because nothing else carries it across the jump.
void OnPngError(png_structp png, png_const_charp message)
{
    PngJob* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, so a PNG that raises nothing worse still decodes as Ok; the JPEG side
// treats a warning as an error.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep out, size_t count)
{
    PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // Comparing with what is left, not adding count to offset, avoids an overflow. png_error does
    // not return, so the copy below runs only when enough bytes remain.
    if (count > job->size - job->offset)
        png_error(png, "the file is truncated");
    std::memcpy(out, job->data + job->offset, count);
    job->offset += count;
}

// Every layout becomes 8-bit B,G,R,A; 16-bit samples keep their high byte and
// no gamma is applied, so that the stored bytes come out as they are.
bool RunPng(png_structp png, png_infop info, PngJob& job)
{
    // Zero on the first pass; after an error control lands here again with a nonzero value, the
    // message already in the job and the result still Damaged.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &job, ReadPngBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    // Stored before the limit is tested, so a TooLarge image still reports its dimensions.
    job.image->width = width;
    job.image->height = height;
    // Each side is tested by itself, not the area, and before the rows are allocated. A side equal
    // to its limit passes.
    if (width > job.maxWidth || height > job.maxHeight)
    {
        job.result = DecodeResult::TooLarge;
        return false;
    }
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    job.image->hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    // The transforms below bring every colour type to four channels. An 8-bit grey image goes from
    // 1 to 3 by gray_to_rgb and to 4 by the filler; a palette with transparency goes to 3 by
    // palette_to_rgb and to 4 by tRNS_to_alpha.
    if (depth == 16)
        png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte only where no alpha channel will come from the file; with both, a
    // pixel would have five channels.
    if (!job.image->hasAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // The returned pass count is not needed, since png_read_image runs the passes of an interlaced
    // file itself.
    png_set_interlace_handling(png);
    // Makes the info describe the transformed rows; without it the row size read next would be
    // that of the file's own layout.
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // The row pointers are spaced width × 4 apart, so a longer row would write over the next one,
    // or past the buffer at the last.
    if (png_get_rowbytes(png, info) != rowBytes)
        png_error(png, "unexpected row layout");
    job.image->bgra.resize(rowBytes * height);
    job.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job.rows[y] = job.image->bgra.data() + y * rowBytes;
    png_read_image(png, job.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails as Damaged.
    png_read_end(png, nullptr);
    job.result = DecodeResult::Ok;
    return true;
}

DecodeResult DecodePng(const void* data, size_t size, unsigned maxWidth, unsigned maxHeight,
                       DecodedImage* image, std::string* error)
{
    PngJob job{static_cast<const uint8_t*>(data),
               size,
               0,
               maxWidth,
               maxHeight,
               image,
               {},
               DecodeResult::Damaged,
               ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        // info is null when either object could not be made; if png is null too, this call does
        // nothing.
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return DecodeResult::Damaged;
    }
    // The return value is not needed: the job holds the result and the message.
    RunPng(png, info, job);
    png_destroy_read_struct(&png, &info, nullptr);
    *error = job.error;
    return job.result;
}

struct JpegJob
{
    jpeg_decompress_struct decompress;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    const uint8_t* data;
    size_t size;
    unsigned maxWidth;
    unsigned maxHeight;
    DecodedImage* image;
    DecodeResult result;
    // JMSG_LENGTH_MAX is the buffer size that libjpeg's format_message expects.
    char error[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr common)
{
    JpegJob* job = static_cast<JpegJob*>(common->client_data);
    common->err->format_message(common, job->error);
    std::longjmp(job->jump, 1);
}

// A warning means damaged or truncated data, which libjpeg would otherwise
// paper over with grey blocks.
void OnJpegMessage(j_common_ptr common, int level)
{
    // Negative levels are libjpeg's warnings; zero and above are trace messages, which are
    // ignored.
    if (level < 0)
        OnJpegError(common);
}

// A progressive file may hold any number of scans, each costing a pass over
// the image: past this many the file is taken for a hostile one.
const int kMaxScans = 500;

// libjpeg calls this as it works, including inside jpeg_start_decompress, where a progressive
// file's scans are read in. The 500th scan is accepted and the 501st ends the decoding.
void OnJpegProgress(j_common_ptr common)
{
    JpegJob* job = static_cast<JpegJob*>(common->client_data);
    if (job->decompress.input_scan_number > kMaxScans)
    {
        std::snprintf(job->error, sizeof job->error, "more than %d scans", kMaxScans);
        std::longjmp(job->jump, 1);
    }
}

// value × by / 255, rounded, without a division. For 255 and 255, t is 65153, t >> 8 is 254, and
// 65407 >> 8 gives 255, so full scale stays full.
uint8_t Scale(unsigned value, unsigned by)
{
    const unsigned t = value * by + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

bool RunJpeg(JpegJob& job)
{
    if (setjmp(job.jump))
        return false;
    jpeg_decompress_struct& d = job.decompress;
    jpeg_mem_src(&d, job.data, static_cast<unsigned long>(job.size));
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK)
    {
        std::snprintf(job.error, sizeof job.error, "no image in the file");
        return false;
    }
    job.image->width = d.image_width;
    job.image->height = d.image_height;
    // Tested before jpeg_start_decompress, which sets up the library's working buffers for the
    // image size.
    if (d.image_width > job.maxWidth || d.image_height > job.maxHeight)
    {
        job.result = DecodeResult::TooLarge;
        return false;
    }
    // Ink colours come out as stored (inverted, as Adobe writes them) and are
    // turned into red, green and blue below.
    const bool ink = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but neither into RGB. JCS_EXT_BGRA is libjpeg-turbo's own
    // layout and fills the fourth byte with 0xFF. Either way a pixel takes four bytes, so the ink
    // pixels can be converted in place.
    d.out_color_space = ink ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&d);
    if (d.output_width != d.image_width || d.output_height != d.image_height || d.output_components != 4)
    {
        std::snprintf(job.error, sizeof job.error, "unexpected output layout");
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(d.output_width) * 4;
    job.image->bgra.resize(rowBytes * d.output_height);
    while (d.output_scanline < d.output_height)
    {
        // jpeg_read_scanlines advances output_scanline, so the row address is worked out afresh on
        // each turn.
        JSAMPROW row = job.image->bgra.data() + d.output_scanline * rowBytes;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    if (ink)
        for (size_t i = 0; i < job.image->bgra.size(); i += 4)
        {
            // All four inks are read before any byte is overwritten. Inverted, 255 means no ink: c
            // 255, m 128, y 0, k 255 becomes red 255, green 128, blue 0.
            uint8_t* p = &job.image->bgra[i];
            const uint8_t c = p[0], m = p[1], y = p[2], k = p[3];
            p[0] = Scale(y, k);
            p[1] = Scale(m, k);
            p[2] = Scale(c, k);
            p[3] = 0xFF;
        }
    job.result = DecodeResult::Ok;
    return true;
}

DecodeResult DecodeJpeg(const void* data, size_t size, unsigned maxWidth, unsigned maxHeight,
                        DecodedImage* image, std::string* error)
{
    // The parentheses zero the whole job, so error is an empty string on paths that write no
    // message.
    JpegJob* job = new JpegJob();
    job->data = static_cast<const uint8_t*>(data);
    job->size = size;
    job->maxWidth = maxWidth;
    job->maxHeight = maxHeight;
    job->image = image;
    job->result = DecodeResult::Damaged;
    // err must be in place before jpeg_create_decompress, which can already report errors.
    // jpeg_std_error fills in the default handlers, so the two replacements come after it.
    job->decompress.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = OnJpegError;
    job->errors.emit_message = OnJpegMessage;
    job->progress.progress_monitor = OnJpegProgress;
    jpeg_create_decompress(&job->decompress);
    job->decompress.client_data = job;
    // Attached after jpeg_create_decompress, which would clear it.
    job->decompress.progress = &job->progress;
    RunJpeg(*job);
    jpeg_destroy_decompress(&job->decompress);
    *error = job->error;
    const DecodeResult result = job->result;
    delete job;
    return result;
}

} // namespace

// Looks at the signature alone, so a damaged file is still named by its kind and fails later in
// its decoder.
ImageKind DetectImage(const void* data, size_t size)
{
    if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
        return ImageKind::Png;
    if (StartsWith(data, size, "\xFF\xD8", 2))
        return ImageKind::Jpeg;
    return ImageKind::Other;
}

// The name returned is a string literal, which the caller must not free.
const char* UnsupportedImageFormat(const void* data, size_t size)
{
    struct Signature
    {
        const char* bytes;
        size_t length;
        const char* name;
    };
    static const Signature signatures[] = {
        {"BM", 2, "BMP"},          {"GIF87a", 6, "GIF"}, {"GIF89a", 6, "GIF"},           {"8BPS", 4, "PSD"},
        {"#?RADIANCE", 10, "HDR"}, {"#?RGBE", 6, "HDR"}, {"\x53\x80\xF6\x34", 4, "PIC"},
    };
    for (const Signature& s : signatures)
        if (StartsWith(data, size, s.bytes, s.length))
            return s.name;
    const char* c = static_cast<const char*>(data);
    // strchr also finds the terminating zero of its list, hence the separate test of c[2]. "P6"
    // and a newline match; "P6" and a zero byte do not.
    if (size >= 3 && c[0] == 'P' && c[1] >= '1' && c[1] <= '7' && std::strchr(" \t\r\n", c[2]) && c[2] != 0)
        return "PNM";
    return nullptr;
}

// The image is reset first, so nothing of an earlier decode survives. After a failure it may hold
// a size and partly written rows; the pixels count only with Ok.
DecodeResult DecodeImage(const void* data, size_t size, unsigned maxWidth, unsigned maxHeight,
                         DecodedImage* image, std::string* error)
{
    *image = DecodedImage();
    error->clear();
    switch (DetectImage(data, size))
    {
    case ImageKind::Png:
        return DecodePng(data, size, maxWidth, maxHeight, image, error);
    case ImageKind::Jpeg:
        return DecodeJpeg(data, size, maxWidth, maxHeight, image, error);
    case ImageKind::Other:
        break;
    }
    *error = "not a PNG or JPEG file";
    return DecodeResult::Damaged;
}

} // namespace d3d8
