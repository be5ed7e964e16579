/*
 * Reads an Ogg file, decodes its first Theora stream and hands out pictures by time. Work is
 * pulled from the far end: GetFrame takes the due picture off a queue and refills it, which draws
 * packets from the stream, pages from the sync layer and bytes from the input. The constructor
 * already reads the headers and decodes the first pictures. Queued pictures stay packed as Y, Cb
 * and Cr; DecodeTo has them converted to colour bytes. Playback runs forward only, since a picture
 * taken off the queue is gone.
 */
#include "framework/media/TheoraVideoClip.h"

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

#include <cstring>

namespace wf
{
namespace
{

// Means that no frame was asked for yet. FrameNumberAt stops one below this value, so a real frame
// number never matches it.
const uint32_t kNoFrame = 0xFFFFFFFFu;

// Full-range BT.601 with 6 fraction bits: T[i] = trunc(k x 64 x (i - 128) + 0.5).
struct ColourTables
{
    // r and gr are indexed by Cr, b and gb by Cb. The two green parts are summed before the
    // fraction bits are shifted out, so green is rounded once.
    int16_t r[256], gb[256], gr[256], b[256];
};

int16_t TableEntry(double k, int i)
{
    // The cast cuts toward zero, so negative entries are not rounded to nearest: k = 1.402 at i =
    // 0 gives -11484.684 and is stored as -11484. The largest magnitude, about 14516 for k =
    // 1.772, fits 16 bits.
    return static_cast<int16_t>(k * 64.0 * (i - 128) + 0.5);
}

const ColourTables& Tables()
{
    static const ColourTables tables = []
    {
        ColourTables t;
        for (int i = 0; i < 256; ++i)
        {
            t.r[i] = TableEntry(1.402, i);
            t.gb[i] = TableEntry(-0.34414, i);
            t.gr[i] = TableEntry(-0.71414, i);
            t.b[i] = TableEntry(1.772, i);
        }
        return t;
    }();
    return tables;
}

unsigned char Clamp255(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Whether plane `p` holds every sample the picture maps to.
bool PlaneCovers(const th_img_plane& p, int lastX, int lastY)
{
    // lastX and lastY are the indices of the last sample, not counts, hence the strict
    // comparisons.
    return p.data != nullptr && lastX < p.width && lastY < p.height;
}

} // namespace

TheoraVideoClip::TheoraVideoClip(ph::IInputStream* input)
    : m_input(input), m_setup(nullptr), m_decoder(nullptr), m_pictureWidth(0), m_pictureHeight(0),
      m_nextFrameNumber(0), m_lastFrameAsked(kNoFrame), m_finished(false), m_reportedBadPicture(false),
      m_reportedBadBuffer(false)
{
    // These are set up even without an input, because the destructor clears them unconditionally.
    ogg_sync_init(&m_sync);
    th_info_init(&m_info);
    th_comment_init(&m_comment);
    std::memset(m_picture, 0, sizeof(m_picture));
    if (m_input)
    {
        // StartDecoder reads packets through m_theoraStream, so it may run only when this has
        // found one.
        ReadHeaders();
        if (m_theoraStream)
            StartDecoder();
    }
    if (!IsValid())
        m_finished = true;
}

TheoraVideoClip::~TheoraVideoClip()
{
    m_queue.clear();
    if (m_decoder)
        th_decode_free(m_decoder);
    // Still set only when StartDecoder gave up before handing the setup to a decoder.
    if (m_setup)
        th_setup_free(m_setup);
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
    m_streams.clear();
    m_theoraStream = nullptr;
    ogg_sync_clear(&m_sync);
}

ph::Pointer<VideoClip> TheoraVideoClip::Open(const ph::string& name)
{
    ph::IInputStream* raw = ph::FileSystem::Instance()->OpenInput(name);
    if (!raw)
    {
        LOG(1) << "Can't open movie file: " << name;
        return ph::Pointer<VideoClip>();
    }
    ph::Pointer<ph::IInputStream> input(raw, ph::Adopt);
    ph::Pointer<TheoraVideoClip> clip(new TheoraVideoClip(input.get()), ph::Adopt);
    if (!clip->IsValid())
    {
        LOG(0) << "Theora stream not found in file: " << name;
        return ph::Pointer<VideoClip>();
    }
    return clip;
}

bool TheoraVideoClip::NextPage(ogg_page* page)
{
    for (;;)
    {
        const int got = ogg_sync_pageout(&m_sync, page);
        if (got == 1)
            return true;
        if (got < 0)
            continue; // lost sync: libogg has skipped to the next capture pattern
        // Tested only once the sync layer has no complete page left, so pages buffered by the last
        // read are still delivered.
        if (m_input->IsEOF())
            return false;
        // Never ask for more than remains: a reader of archive entries reads
        // all or nothing, and would drop the file's last piece.
        unsigned want = kReadChunk;
        const int size = m_input->GetSize(), position = m_input->Tell();
        if (size > 0 && position >= 0 && position < size && static_cast<unsigned>(size - position) < want)
            want = static_cast<unsigned>(size - position);
        // Room for a full chunk is reserved even when less is wanted; only the bytes reported to
        // ogg_sync_wrote count as data.
        char* buffer = ogg_sync_buffer(&m_sync, kReadChunk);
        if (!buffer)
            return false;
        const unsigned read = m_input->Read(buffer, want);
        if (read == 0 || read > want)
            return false; // a stream that stops giving bytes ends here
        ogg_sync_wrote(&m_sync, static_cast<long>(read));
    }
}

void TheoraVideoClip::ReadHeaders()
{
    ogg_page page;
    while (NextPage(&page))
    {
        if (!ogg_page_bos(&page))
        {
            // The first data page ends the headers; it may already be video.
            auto found = m_streams.find(ogg_page_serialno(&page));
            // The page has already left the sync layer, so it must go to its stream here or its
            // packets would be lost.
            if (found != m_streams.end())
                ogg_stream_pagein(&found->second->state, &page);
            break;
        }
        // Every stream but the first Theora one is dropped at once.
        if (!m_theoraStream)
            OfferFirstHeader(&page);
    }
}

bool TheoraVideoClip::OfferFirstHeader(ogg_page* page)
{
    const int serial = ogg_page_serialno(page);
    ph::Pointer<OggStream> stream(new OggStream(serial), ph::Adopt);
    ogg_packet packet;
    if (ogg_stream_pagein(&stream->state, page) != 0 || ogg_stream_packetout(&stream->state, &packet) != 1)
        return false;
    // An earlier stream that was turned down may have left data in these, so each candidate starts
    // with fresh ones.
    th_info_clear(&m_info);
    th_info_init(&m_info);
    th_comment_clear(&m_comment);
    th_comment_init(&m_comment);
    if (th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) <= 0)
        return false;
    // Both refer to the same stream: the map routes pages by serial number, the pointer is where
    // packets are taken out.
    m_theoraStream = stream;
    m_streams[serial] = stream;
    return true;
}

void TheoraVideoClip::StartDecoder()
{
    ogg_packet packet;
    bool havePacket = false;
    int result = 1;
    while ((havePacket = NextPacket(&packet)))
    {
        // Positive for a header packet, zero at the first video packet. That packet is already out
        // of the stream, so it is kept and decoded below as frame 0.
        result = th_decode_headerin(&m_info, &m_comment, &m_setup, &packet);
        if (result <= 0)
            break;
    }
    // The setup is null when the file ended before the setup header came.
    if (result < 0 || !m_setup)
    {
        LOG(1) << "Movie headers are damaged or incomplete";
        return;
    }
    if (!HeaderInRange())
        return;
    m_decoder = th_decode_alloc(&m_info, m_setup);
    // The decoder does not need the setup data once it is allocated.
    th_setup_free(m_setup);
    m_setup = nullptr;
    if (!m_decoder)
    {
        LOG(1) << "Movie decoder could not be set up";
        return;
    }
    m_pictureWidth = static_cast<int>(m_info.pic_width);
    m_pictureHeight = static_cast<int>(m_info.pic_height);
    if (havePacket)
        DecodePacket(&packet);
    else
        m_finished = true;
    FillQueue();
}

bool TheoraVideoClip::HeaderInRange() const
{
    const th_info& i = m_info;
    // The product is taken in 64 bits, as two 32-bit sides could wrap before the comparison.
    const bool sizeOk = i.frame_width > 0 && i.frame_height > 0 && i.frame_width <= kMaxFrameSide &&
                        i.frame_height <= kMaxFrameSide &&
                        static_cast<uint64_t>(i.frame_width) * i.frame_height <= kMaxFramePixels;
    // The offsets are checked first because the subtractions are unsigned and would wrap. A
    // 640x360 picture at (0, 8) in a 640x368 frame just fits: 360 <= 368 - 8.
    const bool pictureOk = i.pic_width > 0 && i.pic_height > 0 && i.pic_x <= i.frame_width &&
                           i.pic_y <= i.frame_height && i.pic_width <= i.frame_width - i.pic_x &&
                           i.pic_height <= i.frame_height - i.pic_y;
    const bool rateOk = i.fps_numerator > 0 && i.fps_denominator > 0;
    // The three layouts for which DecodePacket derives chroma shifts.
    const bool formatOk = i.pixel_fmt == TH_PF_420 || i.pixel_fmt == TH_PF_422 || i.pixel_fmt == TH_PF_444;
    if (sizeOk && pictureOk && rateOk && formatOk)
        return true;
    LOG(1) << "Movie header out of range: frame " << i.frame_width << "x" << i.frame_height << ", picture "
           << i.pic_width << "x" << i.pic_height << " at (" << i.pic_x << ", " << i.pic_y << "), frame rate "
           << i.fps_numerator << "/" << i.fps_denominator << ", pixel format "
           << static_cast<int>(i.pixel_fmt);
    return false;
}

bool TheoraVideoClip::NextPacket(ogg_packet* packet)
{
    for (;;)
    {
        const int got = ogg_stream_packetout(&m_theoraStream->state, packet);
        if (got == 1)
            return true;
        if (got < 0)
            continue; // a hole in the data: the packets after it still come
        ogg_page page;
        if (!NextPage(&page))
            return false;
        // Only the chosen Theora stream is in the map, so pages of sound or other streams are
        // dropped here.
        auto found = m_streams.find(ogg_page_serialno(&page));
        if (found != m_streams.end())
            ogg_stream_pagein(&found->second->state, &page);
    }
}

void TheoraVideoClip::DecodePacket(ogg_packet* packet)
{
    // Every video packet is one frame period, also a dropped (duplicate) frame
    // and one that fails to decode: numbering only the pictures that came out
    // would run the movie ahead of its clock.
    const uint32_t number = m_nextFrameNumber++;
    ogg_int64_t granule = 0;
    const int result = th_decode_packetin(m_decoder, packet, &granule);
    // The number is already used up: if packet 5 is a duplicate, the queue runs 4, 6, and a
    // request for frame 5 yields nothing newer than 4.
    if (result == TH_DUPFRAME)
        return; // the previous picture stays on screen
    if (result != 0 || th_decode_ycbcr_out(m_decoder, m_picture) != 0)
    {
        if (!m_reportedBadPicture)
            LOG(1) << "Movie picture " << number << " could not be decoded (" << result << "); skipped";
        m_reportedBadPicture = true;
        return;
    }
    const int words = m_pictureWidth * m_pictureHeight; // bounded by the header check
    ph::Pointer<VideoFrame> frame(new VideoFrame(words, number), ph::Adopt);
    // Chroma shifts, across and down: 4:2:0 gives 1 and 1, 4:2:2 gives 1 and 0, 4:4:4 gives 0 and
    // 0.
    const int xdec = m_info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int ydec = m_info.pixel_fmt == TH_PF_420 ? 1 : 0;
    if (PackFrame(m_picture, static_cast<int>(m_info.pic_x), static_cast<int>(m_info.pic_y), m_pictureWidth,
                  m_pictureHeight, xdec, ydec, frame.get()))
        m_queue.push_back(frame);
}

void TheoraVideoClip::FillQueue()
{
    // Duplicate and failed packets add nothing to the queue, so one refill may read more packets
    // than it has free places.
    while (m_decoder && m_queue.size() < kQueueLength && !m_finished)
    {
        ogg_packet packet;
        if (NextPacket(&packet))
            DecodePacket(&packet);
        else
            m_finished = true;
    }
}

bool TheoraVideoClip::PackFrame(const th_ycbcr_buffer planes, int picX, int picY, int width, int height,
                                int xdec, int ydec, VideoFrame* frame)
{
    if (!frame || width <= 0 || height <= 0 || picX < 0 || picY < 0)
        return false;
    // Dividing avoids an overflow of width x height. For 4x3, 12 words pass (12 / 4 = 3) and 11 do
    // not (11 / 4 = 2).
    if (frame->count / width < height)
    {
        LOG(1) << "Movie picture " << width << "x" << height << " does not fit its frame buffer of "
               << frame->count << " words; skipped";
        return false;
    }
    const int lastX = picX + width - 1, lastY = picY + height - 1;
    if (!PlaneCovers(planes[0], lastX, lastY) || !PlaneCovers(planes[1], lastX >> xdec, lastY >> ydec) ||
        !PlaneCovers(planes[2], lastX >> xdec, lastY >> ydec))
    {
        LOG(1) << "Movie picture " << width << "x" << height << " at (" << picX << ", " << picY
               << ") does not fit the decoded planes; skipped";
        return false;
    }
    unsigned int* out = frame->buffer;
    for (int r = 0; r < height; ++r)
    {
        const int fy = picY + r;
        // Strides may be negative (bottom-up planes): rows are stepped from the data pointers.
        const unsigned char* y = planes[0].data + static_cast<ptrdiff_t>(fy) * planes[0].stride;
        const unsigned char* cb = planes[1].data + static_cast<ptrdiff_t>(fy >> ydec) * planes[1].stride;
        const unsigned char* cr = planes[2].data + static_cast<ptrdiff_t>(fy >> ydec) * planes[2].stride;
        for (int c = 0; c < width; ++c)
        {
            // The chroma column follows the position in the frame, not in the picture, so an odd
            // offset keeps its pairing: with picX 1 and xdec 1, columns 0, 1, 2 use chroma 0, 1,
            // 1. Each word is Y, Cb, Cr from bit 16 down, so 0x51, 0x5A, 0xF0 pack to 0x515AF0.
            const int fx = picX + c, cx = fx >> xdec;
            *out++ = static_cast<unsigned int>(y[fx]) << 16 | static_cast<unsigned int>(cb[cx]) << 8 | cr[cx];
        }
    }
    return true;
}

void TheoraVideoClip::ConvertFrame(const VideoFrame& frame, int width, int height, unsigned int* buffer,
                                   int rowLength)
{
    if (!buffer || width <= 0 || height <= 0 || rowLength < width || frame.count / width < height)
        return;
    const ColourTables& t = Tables();
    const unsigned int* in = frame.buffer;
    for (int r = 0; r < height; ++r)
    {
        // rowLength counts pixels, not bytes. The target may have padding after each row, while
        // the packed source has none.
        unsigned char* out = reinterpret_cast<unsigned char*>(buffer + static_cast<size_t>(r) * rowLength);
        for (int c = 0; c < width; ++c, out += 4)
        {
            const unsigned int word = *in++;
            const int y = (word >> 16) & 0xFF, cb = (word >> 8) & 0xFF, cr = word & 0xFF;
            // Y 100, Cb 128, Cr 228 gives 100 + (8973 >> 6) = 240 for red, 100 + (-4569 >> 6) = 28
            // for green and 100 for blue. The fourth byte of each pixel is not written and keeps
            // what the buffer held.
            out[0] = Clamp255(y + (t.b[cb] >> 6));
            out[1] = Clamp255(y + ((t.gb[cb] + t.gr[cr]) >> 6));
            out[2] = Clamp255(y + (t.r[cr] >> 6));
        }
    }
}

uint32_t TheoraVideoClip::FrameNumberAt(float time) const
{
    if (m_info.fps_denominator == 0)
        return 0;
    // In single precision, so that a clock exactly on a frame's start (frame 1
    // at 0.04 s at 25 a second) shows that frame now, not one update later.
    const float ticks = static_cast<float>(m_info.fps_numerator) * time;
    if (!(ticks >= 1.0f)) // also a negative or undefined clock
        return 0;
    // A float of 2^32 or more does not fit the cast, so it is capped first.
    const uint32_t whole = ticks >= 4294967296.0f ? 4294967294u : static_cast<uint32_t>(ticks);
    // At 30000/1001 a clock of 1 s gives 30000 ticks and so frame 29.
    return whole / m_info.fps_denominator;
}

ph::Pointer<VideoFrame> TheoraVideoClip::GetFrame(float time)
{
    ph::Pointer<VideoFrame> due;
    if (!IsValid())
        return due;
    // Frame 0 is never handed out: during the first frame period the texture
    // keeps its opaque white, and frame 0 is dropped unseen at frame 1.
    const uint32_t n = FrameNumberAt(time);
    // A null result means that the picture on show stays; asking again within the same frame
    // period costs no decoding.
    if (n == 0 || n == m_lastFrameAsked)
        return due;
    m_lastFrameAsked = n;
    // With 3, 4, 5 queued and n = 4, frame 3 is skipped, 4 is returned and 5 waits. If the clock
    // went back, the front is later than n and nothing is returned.
    while (!m_queue.empty() && m_queue.front()->frameNumber <= n)
    {
        due = m_queue.front();
        m_queue.pop_front();
    }
    FillQueue();
    return due;
}

void TheoraVideoClip::DecodeTo(float time, unsigned int* buffer, int rowLength, size_t bufferPixels)
{
    if (!IsValid())
        return;
    // The last row needs only the picture's width, not a whole row: 640x360 in rows of 1024 takes
    // 359 x 1024 + 640 = 368256 pixels.
    const size_t needed =
        static_cast<size_t>(m_pictureHeight - 1) * static_cast<size_t>(rowLength > 0 ? rowLength : 0) +
        static_cast<size_t>(m_pictureWidth);
    // Checked before GetFrame, so that a refused buffer does not use up a picture.
    if (!buffer || rowLength < m_pictureWidth || bufferPixels < needed)
    {
        if (!m_reportedBadBuffer)
            LOG(1) << "Movie picture " << m_pictureWidth << "x" << m_pictureHeight
                   << " does not fit a buffer of " << bufferPixels << " pixels in rows of " << rowLength;
        m_reportedBadBuffer = true;
        return;
    }
    ph::Pointer<VideoFrame> frame = GetFrame(time);
    if (frame)
        ConvertFrame(*frame, m_pictureWidth, m_pictureHeight, buffer, rowLength);
}

} // namespace wf
