#pragma once
// How the Direct3D layer finds the SDL window behind a window handle, and
// the OpenGL attributes a window must be created with to carry a device.
struct SDL_Window;
#include "platform/win32/Win32Types.h"

typedef SDL_Window* (*D3D8WindowResolver)(HWND window);

// Window handles are the window layer's (Win32GetSDLWindow finds their SDL
// window). Tests that make a bare SDL window register a resolver instead.
void D3D8SetWindowResolver(D3D8WindowResolver resolver);
SDL_Window* D3D8WindowFromHandle(HWND window);

// Sets SDL's OpenGL attributes for a device window: call before creating an
// SDL_WINDOW_OPENGL window (some drivers choose the pixel format then). The
// back buffer has no alpha, so that blending with the destination alpha
// reads 1 as on a 32-bit back buffer without alpha.
void D3D8PrepareWindowAttributes();
