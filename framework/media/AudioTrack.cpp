/*
 * Stores a track's own volume after clamping: 1.5 becomes 1.
 */
#include "framework/media/AudioTrack.h"

namespace wf
{

void AudioTrack::SetVolume(float volume)
{
    m_volume = ClampUnitVolume(volume);
}

} // namespace wf
