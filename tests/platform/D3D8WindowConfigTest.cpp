// What the device reads of the window's framebuffer from the GL context's
// visual as it is made, before anything is drawn, against what GL itself
// reports of that framebuffer. It needs an X display: the ctest
// "platform_glx_window_config" runs it on a virtual one.
#include "platform/d3d8/D3D8Window.h"
#include "platform/d3d8/GlxConfig.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(D3D8WindowConfig, TheContextsVisualTellsWhatTheWindowFramebufferHolds)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no video: " << SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "needs an X display";
    }
    // The visual the device asks for, and one with alpha, which a driver may
    // give without being asked.
    for (int alpha : {0, 8})
    {
        D3D8PrepareWindowAttributes();
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        int alphaBits = -1, depthBits = -1;
        EXPECT_TRUE(d3d8::ReadWindowConfig(&alphaBits, &depthBits)) << "alpha " << alpha;
        GLint glAlpha = -1, glDepth = -1;
        glGetIntegerv(GL_ALPHA_BITS, &glAlpha);
        glGetIntegerv(GL_DEPTH_BITS, &glDepth);
        EXPECT_EQ(alphaBits, glAlpha) << "alpha " << alpha;
        EXPECT_EQ(depthBits, glDepth) << "alpha " << alpha;
        SDL_GL_MakeCurrent(window, nullptr);
        // With no context current there is nothing to read, and nothing is
        // written.
        int untouched = 77;
        EXPECT_FALSE(d3d8::ReadWindowConfig(&untouched, &untouched));
        EXPECT_EQ(untouched, 77);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
