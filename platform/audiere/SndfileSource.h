#pragma once
// A sample source decoded by libsndfile from one of this layer's own files.

#include "platform/audiere/AudiereInternal.h"

#include <sndfile.h>

namespace audiere
{

// Its calls are serialised by its own lock, so that a streamed sound reading it on
// the audio thread and a caller that still holds it never meet.
class SndfileSource : public RefImplementation<SampleSource>
{
public:
    // Null when libsndfile does not read the bytes, or they are not of `format`.
    static SndfileSource* Open(File* file, FileFormat format);
    ~SndfileSource() override;

    void getFormat(int& channel_count, int& sample_rate, SampleFormat& sample_format) override;
    int read(int frame_count, void* buffer) override;
    void reset() override;
    bool isSeekable() override;
    int getLength() override;
    void setPosition(int position) override;
    int getPosition() override;

    int Channels() const { return m_info.channels; }
    int Rate() const { return m_info.samplerate; }

private:
    SndfileSource(File* file) : m_file(file) {}

    static sf_count_t GetLength(void* self);
    static sf_count_t Seek(sf_count_t offset, int whence, void* self);
    static sf_count_t Read(void* buffer, sf_count_t count, void* self);
    static sf_count_t Tell(void* self);

    std::mutex m_lock;
    FilePtr m_file;
    SNDFILE* m_sndfile = nullptr;
    SF_INFO m_info{};
    sf_count_t m_position = 0;
};

// The source's decoder, or null when it is not one of this layer's.
inline SndfileSource* AsSndfileSource(SampleSource* source)
{
    return dynamic_cast<SndfileSource*>(source);
}

} // namespace audiere
