#include "platform/d3d8/GlxConfig.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace d3d8
{

bool ReadWindowConfig(int* alphaBits, int* depthBits)
{
    Display* display = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    if (!display || !context)
        return false;
    int id = 0, screen = 0;
    if (glXQueryContext(display, context, GLX_FBCONFIG_ID, &id) != Success ||
        glXQueryContext(display, context, GLX_SCREEN, &screen) != Success)
        return false;
    const int wanted[] = {GLX_FBCONFIG_ID, id, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, wanted, &count);
    if (!configs)
        return false;
    int alpha = 0, depth = 0;
    const bool read = count > 0 && glXGetFBConfigAttrib(display, configs[0], GLX_ALPHA_SIZE, &alpha) == Success &&
                      glXGetFBConfigAttrib(display, configs[0], GLX_DEPTH_SIZE, &depth) == Success;
    XFree(configs);
    if (!read)
        return false;
    *alphaBits = alpha;
    *depthBits = depth;
    return true;
}

} // namespace d3d8
