#include "render/EngineStandIn.h"

namespace pr
{

ENG* engineStandIn = nullptr;

} // namespace pr
