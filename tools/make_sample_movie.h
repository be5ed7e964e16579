#pragma once
// Theora-in-Ogg writer used by the sample-movie generator and by the movie
// tests, which build their own small movies: a picture painter per stream,
// one page per packet (so that pages of several streams can be interleaved),
// and a multiplexer that puts every stream's first page before any other page.
//
// Frame width and height must be multiples of 16; the picture may be smaller
// and sit at an offset inside the frame.
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sample_movie
{

struct Yuv
{
    unsigned char y, cb, cr;
};

struct MovieFormat
{
    int frameWidth = 64;
    int frameHeight = 48;
    int picWidth = 64;
    int picHeight = 48;
    int picX = 0;
    int picY = 0; // from the top
    unsigned fpsNumerator = 25;
    unsigned fpsDenominator = 1;
    th_pixel_fmt pixelFormat = TH_PF_420;
    int quality = 63;
    int frames = 10;
    // Extra copies of frame i, encoded as dropped (empty) packets; -1 for none.
    int duplicateAfter = -1;
    int duplicates = 0;
};

// The colour of picture pixel (x, y) of frame `frame` (picture coordinates).
typedef std::function<Yuv(int frame, int x, int y)> Painter;

// The pages of one logical stream, each page as its bytes.
struct StreamPages
{
    std::string first;                // the beginning-of-stream page
    std::vector<std::string> headers; // further header pages
    std::vector<std::string> data;    // one page per data packet
};

inline std::string PageBytes(const ogg_page& page)
{
    return std::string(reinterpret_cast<const char*>(page.header), page.header_len) +
           std::string(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Pushes a packet and returns the page that holds it alone.
inline std::string FlushPacket(ogg_stream_state* os, ogg_packet* op)
{
    std::string bytes;
    ogg_stream_packetin(os, op);
    ogg_page page;
    while (ogg_stream_flush(os, &page) > 0)
        bytes += PageBytes(page);
    return bytes;
}

namespace detail
{

inline void Paint(const MovieFormat& f, const Painter& paint, int frame, std::vector<unsigned char> planes[3],
                  th_ycbcr_buffer buf)
{
    const int xdec = f.pixelFormat == TH_PF_444 ? 0 : 1;
    const int ydec = f.pixelFormat == TH_PF_420 ? 1 : 0;
    for (int p = 0; p < 3; ++p)
    {
        const int w = p == 0 ? f.frameWidth : f.frameWidth >> xdec;
        const int h = p == 0 ? f.frameHeight : f.frameHeight >> ydec;
        planes[p].assign(static_cast<size_t>(w) * h, 128);
        buf[p].width = w;
        buf[p].height = h;
        buf[p].stride = w;
        buf[p].data = planes[p].data();
    }
    for (int y = 0; y < f.picHeight; ++y)
        for (int x = 0; x < f.picWidth; ++x)
        {
            const Yuv c = paint(frame, x, y);
            const int fx = f.picX + x, fy = f.picY + y;
            planes[0][static_cast<size_t>(fy) * buf[0].stride + fx] = c.y;
            const size_t ci = static_cast<size_t>(fy >> ydec) * buf[1].stride + (fx >> xdec);
            planes[1][ci] = c.cb;
            planes[2][ci] = c.cr;
        }
}

} // namespace detail

// Encodes `f.frames` pictures into the pages of one stream of serial `serial`.
// Empty pages when the encoder refuses the format.
inline StreamPages EncodeTheora(const MovieFormat& f, int serial, const Painter& paint)
{
    StreamPages out;
    th_info info;
    th_info_init(&info);
    info.frame_width = f.frameWidth;
    info.frame_height = f.frameHeight;
    info.pic_width = f.picWidth;
    info.pic_height = f.picHeight;
    info.pic_x = f.picX;
    info.pic_y = f.picY;
    info.fps_numerator = f.fpsNumerator;
    info.fps_denominator = f.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = f.pixelFormat;
    info.target_bitrate = 0;
    info.quality = f.quality;
    th_enc_ctx* enc = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!enc)
        return out;

    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet op;
    bool first = true;
    while (th_encode_flushheader(enc, &comment, &op) > 0)
    {
        if (first)
            out.first = FlushPacket(&os, &op);
        else
            out.headers.push_back(FlushPacket(&os, &op));
        first = false;
    }
    th_comment_clear(&comment);

    std::vector<unsigned char> planes[3];
    th_ycbcr_buffer buf;
    for (int i = 0; i < f.frames; ++i)
    {
        detail::Paint(f, paint, i, planes, buf);
        if (i == f.duplicateAfter && f.duplicates > 0)
        {
            int count = f.duplicates;
            th_encode_ctl(enc, TH_ENCCTL_SET_DUP_COUNT, &count, sizeof(count));
        }
        if (th_encode_ycbcr_in(enc, buf) != 0)
            break;
        const int last = i + 1 == f.frames ? 1 : 0;
        while (th_encode_packetout(enc, last, &op) > 0)
            out.data.push_back(FlushPacket(&os, &op));
    }
    ogg_stream_clear(&os);
    th_encode_free(enc);
    return out;
}

// A stream that is not Theora: a first page whose packet starts with
// `signature`, then `pages` data pages of filler bytes.
inline StreamPages OtherStream(int serial, const std::string& signature, int pages)
{
    StreamPages out;
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    std::string bytes = signature + std::string(24, '\x11');
    ogg_packet op;
    std::memset(&op, 0, sizeof(op));
    op.packet = reinterpret_cast<unsigned char*>(&bytes[0]);
    op.bytes = static_cast<long>(bytes.size());
    op.b_o_s = 1;
    out.first = FlushPacket(&os, &op);
    for (int i = 0; i < pages; ++i)
    {
        std::string body(100, static_cast<char>(i));
        op.packet = reinterpret_cast<unsigned char*>(&body[0]);
        op.bytes = static_cast<long>(body.size());
        op.b_o_s = 0;
        op.e_o_s = i + 1 == pages ? 1 : 0;
        op.granulepos = i + 1;
        op.packetno = i + 1;
        out.data.push_back(FlushPacket(&os, &op));
    }
    ogg_stream_clear(&os);
    return out;
}

// Every stream's first page in the given order, then every header page, then
// the data pages taken in turn from each stream.
inline std::string Multiplex(const std::vector<StreamPages>& streams)
{
    std::string file;
    size_t most = 0;
    for (const StreamPages& s : streams)
    {
        file += s.first;
        most = s.data.size() > most ? s.data.size() : most;
    }
    for (const StreamPages& s : streams)
        for (const std::string& page : s.headers)
            file += page;
    for (size_t i = 0; i < most; ++i)
        for (const StreamPages& s : streams)
            if (i < s.data.size())
                file += s.data[i];
    return file;
}

inline std::string EncodeMovie(const MovieFormat& f, const Painter& paint)
{
    return Multiplex({EncodeTheora(f, 1, paint)});
}

// Eight vertical bars of the classic test colours (studio-range Y'CbCr),
// scrolling left by `step` pixels a frame.
inline Yuv ColourBar(int frame, int x, int width, int step)
{
    static const Yuv kBars[8] = {{180, 128, 128}, {168, 44, 136}, {145, 147, 44}, {133, 63, 52},
                                 {63, 193, 204},  {51, 109, 212}, {28, 212, 120}, {16, 128, 128}};
    const int barWidth = width / 8 > 0 ? width / 8 : 1;
    const int shifted = (x + frame * step) % (barWidth * 8);
    return kBars[shifted / barWidth];
}

} // namespace sample_movie
