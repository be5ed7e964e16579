#include "platform/d3d8/GlxConfig.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace d3d8
{

bool ReadWindowConfig(int* alphaBits, int* depthBits)
{
    Display* display = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    if (!display || !context)
        return false;
    // A context made from a visual (as a GL 2 context is) has no frame-buffer
    // configuration of its own, only the visual, which the window has too.
    int visual = 0, screen = 0;
    if (glXQueryContext(display, context, GLX_VISUAL_ID_EXT, &visual) != Success || visual <= 0 ||
        glXQueryContext(display, context, GLX_SCREEN, &screen) != Success)
        return false;
    XVisualInfo wanted = {};
    wanted.visualid = static_cast<VisualID>(visual);
    wanted.screen = screen;
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count);
    if (!info)
        return false;
    int gl = 0, alpha = 0, depth = 0;
    const bool read = count > 0 && glXGetConfig(display, info, GLX_USE_GL, &gl) == Success && gl &&
                      glXGetConfig(display, info, GLX_ALPHA_SIZE, &alpha) == Success &&
                      glXGetConfig(display, info, GLX_DEPTH_SIZE, &depth) == Success;
    XFree(info);
    if (!read)
        return false;
    *alphaBits = alpha;
    *depthBits = depth;
    return true;
}

} // namespace d3d8
