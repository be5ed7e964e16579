// What the device chooses for the driver it draws with: the present thread
// only where a software rasteriser's swap copies the frame out on X11, and a
// pace of its own wherever the swap cannot wait for the display.
#include "platform/d3d8/DriverProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(D3D8DriverProfile, ChoicesFollowTheVideoDriverAndTheRenderer)
{
    struct Case
    {
        const char* video;
        const char* renderer;
        bool software, thread, swapMayWait;
    };
    const Case cases[] = {
        {"x11", "llvmpipe (LLVM 15.0.6, 256 bits)", true, true, false},
        {"x11", "softpipe", true, true, false},
        {"offscreen", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false, false},
        {"wayland", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false, false},
        {"x11", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false, false, true},
        {"offscreen", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, false, false},
        {nullptr, nullptr, false, false, true},
    };
    for (const Case& c : cases)
    {
        const d3d8::DriverProfile p = d3d8::ProfileFor(c.video, c.renderer);
        const std::string what =
            std::string(c.video ? c.video : "(none)") + " / " + (c.renderer ? c.renderer : "(none)");
        EXPECT_EQ(c.software, p.softwareRasteriser) << what;
        EXPECT_EQ(c.thread, p.presentFromThread) << what;
        EXPECT_EQ(c.swapMayWait, p.swapMayWait) << what;
    }
}

} // namespace
