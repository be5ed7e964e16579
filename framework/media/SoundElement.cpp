#include "framework/media/SoundElement.h"

#include "foundation/Log.h"

#include <cmath>

namespace wf
{

TrackElement::TrackElement(const char* kind, const ph::string& name, TrackLookup lookup)
    : m_kind(kind), m_trackName(name)
{
    if (name.empty())
        return;
    m_track = (AudioManager::Instance()->*lookup)(name);
    if (!m_track)
    {
        LOG(1) << m_kind << " \"" << name << "\": no track of that name is loaded; the element stays silent";
        return;
    }
    m_track->SetVolume(m_volume);
}

TrackElement::~TrackElement()
{
    // The manager keeps its own reference, so a fade-out begun here runs on in
    // the group's updates; a track that only this element still holds is taken
    // out of the mix when the reference goes.
    if (m_track)
        m_track->Stop();
}

void TrackElement::Play(bool loop)
{
    if (!m_track)
        return;
    m_track->SetRepeat(loop);
    m_track->Play();
}

void TrackElement::StopSound()
{
    if (m_track)
        m_track->Stop();
}

bool TrackElement::IsPlaying() const
{
    return m_track && m_track->IsPlaying();
}

float TrackElement::GetVolume() const
{
    return m_track ? m_track->GetVolume() : 0.0f;
}

void TrackElement::SetVolume(float volume)
{
    if (!m_track)
        return;
    if (std::isnan(volume))
    {
        LOG(1) << m_kind << " \"" << m_trackName << "\": volume is not a number; it stays "
               << m_track->GetVolume();
        return;
    }
    m_track->SetVolume(volume);
}

SoundElement::SoundElement(const ph::string& name)
    : TrackElement("SoundElement", name, &AudioManager::GetSound)
{
}

} // namespace wf
