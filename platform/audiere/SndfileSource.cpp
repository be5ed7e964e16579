// Sample sources: libsndfile reading through this layer's own files.

#include "platform/audiere/SndfileSource.h"

#include <climits>

namespace audiere
{

namespace
{

// Compares only the container type, with the sample encoding masked off. A request outside the
// listed formats matches nothing.
bool IsOfFormat(int sndfileFormat, FileFormat format)
{
    const int type = sndfileFormat & SF_FORMAT_TYPEMASK;
    switch (format)
    {
    case FF_AUTODETECT:
        return true;
    case FF_WAV:
        return type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64;
    case FF_OGG:
        return type == SF_FORMAT_OGG;
    case FF_FLAC:
        return type == SF_FORMAT_FLAC;
    }
    return false;
}

} // namespace

SndfileSource* SndfileSource::Open(File* file, FileFormat format)
{
    if (!file || !file->seek(0, BEGIN))
        return nullptr;
    SF_VIRTUAL_IO io{};
    io.get_filelen = &SndfileSource::GetLength;
    io.seek = &SndfileSource::Seek;
    io.read = &SndfileSource::Read;
    io.tell = &SndfileSource::Tell;
    // Built before the decoder is opened, because sf_open_virtual already calls the functions
    // above with this object as their argument, and they reach the file through m_file.
    SndfileSource* source = new SndfileSource(file);
    source->m_sndfile = sf_open_virtual(&io, SFM_READ, &source->m_info, source);
    const SF_INFO& info = source->m_info;
    // The bounds match those of ReadSourceFormat, and later buffer sizes depend on the channel
    // count. On refusal the destructor closes whatever was opened.
    if (!source->m_sndfile || info.channels < 1 || info.channels > kMaxSourceChannels ||
        info.samplerate < kMinSourceRate || info.samplerate > kMaxSourceRate || info.frames < 0 ||
        !IsOfFormat(info.format, format))
    {
        delete source;
        return nullptr;
    }
    return source;
}

SndfileSource::~SndfileSource()
{
    // Closed in the destructor's body, while m_file is still alive for any call libsndfile makes
    // back into it.
    if (m_sndfile)
        sf_close(m_sndfile);
}

void SndfileSource::getFormat(int& channel_count, int& sample_rate, SampleFormat& sample_format)
{
    channel_count = m_info.channels;
    sample_rate = m_info.samplerate;
    // Holds whatever the file stores, since sf_readf_short converts to 16-bit samples.
    sample_format = SF_S16;
}

// The buffer needs room for frame_count times the channel count of 16-bit samples. The lock covers
// both the decode and the position, so the two stay in step.
int SndfileSource::read(int frame_count, void* buffer)
{
    if (frame_count <= 0 || !buffer)
        return 0;
    std::lock_guard<std::mutex> hold(m_lock);
    const sf_count_t n = sf_readf_short(m_sndfile, static_cast<short*>(buffer), frame_count);
    if (n <= 0)
        return 0;
    m_position += n;
    return static_cast<int>(n);
}

// Takes no lock of its own: setPosition does, and a std::mutex must not be locked twice by one
// thread. Without effect on a source that cannot seek.
void SndfileSource::reset()
{
    setPosition(0);
}

bool SndfileSource::isSeekable()
{
    return m_info.seekable != 0;
}

// 0 also stands for an unknown length, which OutputStreamBase::setPosition takes as no bound.
int SndfileSource::getLength()
{
    // A file cut short can leave libsndfile without a length: it says SF_COUNT_MAX.
    if (m_info.frames == SF_COUNT_MAX)
        return 0;
    return m_info.frames > INT_MAX ? INT_MAX : static_cast<int>(m_info.frames);
}

void SndfileSource::setPosition(int position)
{
    if (!m_info.seekable)
        return;
    const sf_count_t to = position < 0 ? 0 : position > m_info.frames ? m_info.frames : position;
    std::lock_guard<std::mutex> hold(m_lock);
    const sf_count_t at = sf_seek(m_sndfile, to, SEEK_SET);
    // After a failed seek the old position stands, and StreamedStream::SeekTo relies on reading
    // that back.
    if (at >= 0)
        m_position = at;
}

int SndfileSource::getPosition()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_position > INT_MAX ? INT_MAX : static_cast<int>(m_position);
}

// Measures by seeking to the end, then puts the file back where it was, so that asking for the
// length does not disturb the decoder's reading.
sf_count_t SndfileSource::GetLength(void* self)
{
    File& file = *static_cast<SndfileSource*>(self)->m_file;
    const int at = file.tell();
    if (at < 0 || !file.seek(0, END))
        return -1;
    const int length = file.tell();
    file.seek(at, BEGIN);
    return length;
}

sf_count_t SndfileSource::Seek(sf_count_t offset, int whence, void* self)
{
    File& file = *static_cast<SndfileSource*>(self)->m_file;
    // File::seek takes an int, so a larger offset is refused rather than cut to a wrong place.
    if (offset > INT_MAX || offset < INT_MIN)
        return -1;
    const SeekMode mode = whence == SEEK_SET ? BEGIN : whence == SEEK_CUR ? CURRENT : END;
    if (!file.seek(static_cast<int>(offset), mode))
        return -1;
    // libsndfile expects the new absolute position here, not a success flag.
    return file.tell();
}

sf_count_t SndfileSource::Read(void* buffer, sf_count_t count, void* self)
{
    File& file = *static_cast<SndfileSource*>(self)->m_file;
    if (count <= 0)
        return 0;
    return file.read(buffer, count > INT_MAX ? INT_MAX : static_cast<int>(count));
}

sf_count_t SndfileSource::Tell(void* self)
{
    return static_cast<SndfileSource*>(self)->m_file->tell();
}

SampleSource* AdrOpenSampleSource(const char* filename, FileFormat file_format)
{
    // Holds a reference while Open runs; the source takes its own, so the file outlives this
    // pointer on success and is released on failure.
    FilePtr file(OpenDiskFile(filename));
    return file ? SndfileSource::Open(file.get(), file_format) : nullptr;
}

SampleSource* AdrOpenSampleSourceFromFile(File* file, FileFormat file_format)
{
    if (!file)
        return nullptr;
    // One of this layer's files is shared with the caller rather than copied, so both move the
    // same file position.
    if (dynamic_cast<OwnFile*>(file))
        return SndfileSource::Open(file, file_format);
    FilePtr copy(CopyToMemory(file));
    return copy ? SndfileSource::Open(copy.get(), file_format) : nullptr;
}

} // namespace audiere
