#pragma once
// A movie read from an Ogg file: the first Theora stream is decoded with
// libtheora, a short queue of pictures is kept ahead of the clock, and the
// file is read in small pieces only when a page is needed.
#include "foundation/IInputStream.h"
#include "foundation/Pointer.h"
#include "foundation/String.h"
#include "framework/media/OggStream.h"
#include "framework/media/VideoClip.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <deque>
#include <map>

namespace wf
{

class TheoraVideoClip : public VideoClip
{
public:
    enum
    {
        kQueueLength = 10, // decoded pictures held ahead of the clock
        kReadChunk = 8192, // bytes read from the file per step
        kMaxFrameSide = 4096,
        kMaxFramePixels = 4096 * 2048
    };

    // Reads the headers at once and decodes the first pictures. The clip keeps
    // the stream; an invalid clip (see IsValid) decodes nothing.
    explicit TheoraVideoClip(ph::IInputStream* input);
    ~TheoraVideoClip() override;

    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    // Opens a movie through the file system. Null, with a log line naming the
    // file, when it is missing or holds no usable Theora stream.
    static ph::Pointer<VideoClip> Open(const ph::string& name);

    bool IsValid() override { return m_decoder != nullptr; }
    ph::Vector<int> GetSize() override { return ph::Vector<int>(m_pictureWidth, m_pictureHeight); }
    bool IsFinished() override { return m_finished; }
    void DecodeTo(float time, unsigned int* buffer, int rowLength, size_t bufferPixels) override;
    ph::Pointer<VideoFrame> GetFrame(float time) override;

    // The frame rate as the header gives it (frames per second = n / d).
    uint32_t GetFpsNumerator() const { return m_info.fps_numerator; }
    uint32_t GetFpsDenominator() const { return m_info.fps_denominator; }
    // The number of the frame due at `time`: trunc(n x time) / d.
    uint32_t FrameNumberAt(float time) const;

    // Packs the picture at (picX, picY) of the decoded planes into `frame`
    // (width x height words). The chroma planes are sampled at their own
    // resolution (xdec, ydec: 1 where halved). False, with a log line, when
    // the planes or the frame are too small for the picture.
    static bool PackFrame(const th_ycbcr_buffer planes, int picX, int picY, int width, int height, int xdec,
                          int ydec, VideoFrame* frame);
    // Full-range colour of a packed frame into rows of `rowLength` pixels,
    // bytes B, G, R; the fourth byte of each pixel is left as it is.
    static void ConvertFrame(const VideoFrame& frame, int width, int height, unsigned int* buffer,
                             int rowLength);

private:
    bool NextPage(ogg_page* page);
    void ReadHeaders();
    bool OfferFirstHeader(ogg_page* page);
    void StartDecoder();
    bool HeaderInRange() const;
    bool NextPacket(ogg_packet* packet);
    void DecodePacket(ogg_packet* packet);
    void FillQueue();

    ph::Pointer<ph::IInputStream> m_input;
    ogg_sync_state m_sync;
    ph::Pointer<OggStream> m_theoraStream;
    std::map<int, ph::Pointer<OggStream>> m_streams;
    th_info m_info;
    th_comment m_comment;
    th_setup_info* m_setup;
    th_dec_ctx* m_decoder;
    th_ycbcr_buffer m_picture;
    int m_pictureWidth, m_pictureHeight;
    uint32_t m_nextFrameNumber;
    uint32_t m_lastFrameAsked;
    std::deque<ph::Pointer<VideoFrame>> m_queue;
    bool m_finished;
    bool m_reportedBadPicture;
    bool m_reportedBadBuffer;
};

} // namespace wf
