// The part of every output stream that the mixer drives: play state, position,
// repeat, volume, and the resampling mix into the device's buffer.

#include "platform/audiere/AudiereInternal.h"

#include <climits>
#include <cmath>

namespace audiere
{

OutputStreamBase::OutputStreamBase(DeviceBase* device, int channels, int rate)
    : m_device(device), m_channels(channels),
      m_step((static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(device->OutputRate()))
{
    // Attached before the subclass is built: safe, since the mixer asks a stream for
    // frames only once it plays.
    DeviceLock hold(*m_device);
    m_device->Attach(this);
}

void OutputStreamBase::unref()
{
    if (--m_count != 0)
        return;
    {
        DeviceLock hold(*m_device);
        m_device->Detach(this);
    }
    delete this;
}

void OutputStreamBase::play()
{
    DeviceLock hold(*m_device);
    if (m_device->CanPlay())
        m_playing = true;
}

void OutputStreamBase::stop()
{
    DeviceLock hold(*m_device);
    m_playing = false;
}

bool OutputStreamBase::isPlaying()
{
    DeviceLock hold(*m_device);
    return m_playing;
}

void OutputStreamBase::reset()
{
    DeviceLock hold(*m_device);
    ChangePosition(0);
}

void OutputStreamBase::setRepeat(bool repeat)
{
    DeviceLock hold(*m_device);
    m_repeat = repeat;
}

bool OutputStreamBase::getRepeat()
{
    DeviceLock hold(*m_device);
    return m_repeat;
}

void OutputStreamBase::setVolume(float volume)
{
    // Written so that NaN lands on silence.
    const float clamped = volume >= 0.0f ? (volume <= 1.0f ? volume : 1.0f) : 0.0f;
    DeviceLock hold(*m_device);
    m_volume = clamped;
}

float OutputStreamBase::getVolume()
{
    DeviceLock hold(*m_device);
    return m_volume;
}

int OutputStreamBase::getLength()
{
    DeviceLock hold(*m_device);
    const int64_t length = Length();
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

void OutputStreamBase::setPosition(int position)
{
    DeviceLock hold(*m_device);
    // An unknown length (0) bounds nothing: the decoder refuses what lies past the end.
    const int64_t length = Length();
    ChangePosition(position < 0 ? 0 : length > 0 && position > length ? length : position);
}

int OutputStreamBase::getPosition()
{
    DeviceLock hold(*m_device);
    return m_position > INT_MAX ? INT_MAX : static_cast<int>(m_position);
}

void OutputStreamBase::ChangePosition(int64_t position)
{
    if (!isSeekable())
        return;
    m_position = SeekTo(position);
    m_fraction = 0;
}

void OutputStreamBase::MixInto(float* mix, int frames)
{
    int done = 0;
    bool wrapped = false; // guards a repeating stream that has no frames at all
    while (m_playing && done < frames)
    {
        const FrameWindow window = Window(m_position);
        if (window.count == 0 && window.atEnd)
        {
            if (m_repeat && !wrapped)
            {
                wrapped = true;
                ChangePosition(0);
                continue;
            }
            // The end: stopped and rewound, so that the next play starts over.
            m_playing = false;
            ChangePosition(0);
            break;
        }
        if (!MixFromWindow(window, mix, frames, done))
        {
            m_playing = false;
            break;
        }
        wrapped = false;
    }
}

bool OutputStreamBase::MixFromWindow(const FrameWindow& window, float* mix, int frames, int& done)
{
    constexpr float kFractionScale = 1.0f / 4294967296.0f;
    const int first = done;
    int64_t index = 0;
    while (done < frames && index < window.count)
    {
        const bool last = index + 1 >= window.count;
        if (last && !window.atEnd)
            break; // the next frame is not decoded yet
        const int16_t* a = window.frames + index * m_channels;
        const int16_t* b = last ? a : a + m_channels;
        const float t = static_cast<float>(m_fraction) * kFractionScale;
        const float left = a[0] + (b[0] - a[0]) * t;
        const float right = m_channels == 2 ? a[1] + (b[1] - a[1]) * t : left;
        mix[2 * done] += left * m_volume;
        mix[2 * done + 1] += right * m_volume;
        ++done;
        const uint64_t advanced = static_cast<uint64_t>(m_fraction) + m_step;
        index += static_cast<int64_t>(advanced >> 32);
        m_fraction = static_cast<uint32_t>(advanced);
    }
    m_position += index;
    return done > first || index > 0;
}

void NarrowChannels(const int16_t* in, int channels, int frames, int16_t* out)
{
    const int kept = NarrowedChannels(channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < kept; ++c)
            out[f * kept + c] = in[f * channels + c];
}

} // namespace audiere
