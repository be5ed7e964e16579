/*
 * Makes TrackElement play voices by handing it AudioManager::GetVoice as the lookup.
 */
#include "framework/media/VoiceElement.h"

namespace wf
{

VoiceElement::VoiceElement(const ph::string& name)
    : TrackElement("VoiceElement", name, &AudioManager::GetVoice)
{
}

} // namespace wf
