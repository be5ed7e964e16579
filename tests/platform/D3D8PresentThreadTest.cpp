// Where a swap copies the frame to the X server on the caller's time (a
// software rasteriser on X11), the device presents from a thread of its own.
// What the window shows, and when, must not change: each frame appears
// whole, and only once it has been presented. It needs an X display: the
// ctest "platform_present_thread" runs it on a virtual one, with the pixel
// tests of the device ("engine_present_thread" runs the engine's).
#include "platform/d3d8/DriverProfile.h"
#include "tests/support/D3D8TestDevice.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <fstream>
#include <string>

namespace
{

const char kThreadName[] = "d3d8 present";

bool PresentThreadRuns()
{
    bool found = false;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* task = readdir(tasks))
        {
            std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == kThreadName)
                found = true;
        }
        closedir(tasks);
    }
    return found;
}

class D3D8PresentThread : public d3d8test::DeviceFixture
{
protected:
    // Shown, so that the X server keeps what is presented to it.
    Uint32 WindowFlags() const override { return SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN; }

    void SetUp() override
    {
        d3d8test::DeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!d3d8::CurrentDriverProfile().presentFromThread)
            GTEST_SKIP() << "the swap of this driver does not copy the frame on the caller's time";
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
        display = info.info.x11.display;
        xwindow = info.info.x11.window;
    }

    // R, G, B of a pixel of the window, as the X server shows it.
    uint32_t WindowPixel(int x, int y)
    {
        XImage* image = XGetImage(display, xwindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xDEADBEEF;
        const uint32_t rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return rgb;
    }

    void PresentFrame()
    {
        ASSERT_EQ(D3D_OK, device->EndScene());
        ASSERT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    }

    Display* display = nullptr;
    Window xwindow = 0;
};

TEST_F(D3D8PresentThread, EachFrameReachesTheWindowWholeAndOnlyOncePresented)
{
    EXPECT_TRUE(PresentThreadRuns());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    PresentFrame();
    // The next frame is drawn while the last one is on its way: the window
    // shows the red frame, all of it, and nothing of the one being drawn.
    ASSERT_EQ(D3D_OK, device->BeginScene());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    DrawQuad(0, 0, 32, 32, 0xFF0000FF);
    for (int p : {0, 16, 40, kSize - 1})
        EXPECT_EQ(WindowPixel(p, p), 0xFF0000u) << p;
    PresentFrame();
    // Reading the back buffer waits for the frame on its way; the back
    // buffer keeps what was presented.
    EXPECT_EQ(Pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(WindowPixel(8, 8), 0x0000FFu);
    EXPECT_EQ(WindowPixel(48, 48), 0x00FF00u);
    ASSERT_EQ(D3D_OK, device->BeginScene());
}

TEST_F(D3D8PresentThread, DeviceGoesAndComesBackWhileAFrameIsOnItsWay)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    PresentFrame();
    // Going with a frame still on its way neither hangs nor loses the frame.
    vb->Release();
    vb = nullptr;
    EXPECT_EQ(0u, device->Release());
    device = nullptr;
    EXPECT_FALSE(PresentThreadRuns());
    EXPECT_EQ(WindowPixel(8, 8), 0xFF0000u);
    // A new device on the same window presents as the first did.
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, params.hDeviceWindow,
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
    EXPECT_TRUE(PresentThreadRuns());
    ASSERT_EQ(D3D_OK, device->BeginScene());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    PresentFrame();
    EXPECT_EQ(Pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(WindowPixel(8, 8), 0x0000FFu);
}

TEST_F(D3D8PresentThread, ResetRightAfterPresentDrawsAtTheNewSize)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    PresentFrame();
    // A larger window and back buffer, asked for while the frame is on its way.
    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
    vb = nullptr;
    const int size = kSize * 2;
    SDL_SetWindowSize(window, size, size);
    params.BackBufferWidth = params.BackBufferHeight = size;
    ASSERT_EQ(D3D_OK, device->Reset(&params));
    ASSERT_EQ(D3D_OK, device->BeginScene());
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    PresentFrame();
    EXPECT_EQ(Pixel(size - 1, size - 1), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(WindowPixel(size - 1, size - 1), 0x00FF00u);
}

} // namespace
