/*
 * Stores a track's own volume clamped to the unit range.
 */
#include "framework/AudioTrack.h"

namespace wf
{

void AudioTrack::SetVolume(float volume)
{
    m_volume = ClampUnitVolume(volume);
}

} // namespace wf
