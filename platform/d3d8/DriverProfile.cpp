#include "platform/d3d8/DriverProfile.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>

namespace d3d8
{

DriverProfile ProfileFor(const char* videoDriver, const char* renderer)
{
    const char* video = videoDriver ? videoDriver : "";
    const char* name = renderer ? renderer : "";
    DriverProfile p;
    p.softwareRasteriser = std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe");
    // Only the X11 driver's swap of a software rasteriser copies the frame
    // out on the caller's time; elsewhere the swap is queued by the driver
    // itself, or has nothing to show.
    p.presentFromThread = p.softwareRasteriser && std::strcmp(video, "x11") == 0;
    p.swapMayWait = !p.softwareRasteriser && std::strcmp(video, "offscreen") != 0;
    return p;
}

DriverProfile CurrentDriverProfile()
{
    const GLubyte* renderer = glGetString(GL_RENDERER);
    return ProfileFor(SDL_GetCurrentVideoDriver(), reinterpret_cast<const char*>(renderer));
}

} // namespace d3d8
