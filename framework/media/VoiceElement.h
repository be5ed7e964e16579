#pragma once
// A scene node that plays a track of the voice group, by the name it was
// loaded under (see TrackElement).
#include "framework/media/SoundElement.h"

namespace wf
{

class VoiceElement : public TrackElement
{
public:
    explicit VoiceElement(const ph::string& name);
};

} // namespace wf
