// Sprite elements drawn by the real engine on SDL's off-screen driver, read
// back from the back buffer before the scene ends.
#include "engine/ENG_Impl.h"
#include "foundation/AutoreleasePool.h"
#include "framework/scene/SpriteElement.h"
#include "render/Animation.h"
#include "render/ResourceCache.h"
#include "tests/support/RenderTestSupport.h"

#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

const int kScreen = 128;
typedef std::array<int, 3> Rgb;

// The GL driver keeps allocations of its own until exit; they are not ours
// to report.
struct DriverLeaksIgnored
{
#if defined(__SANITIZE_ADDRESS__)
    DriverLeaksIgnored()
    {
        __lsan_disable();
    }
    ~DriverLeaksIgnored()
    {
        __lsan_enable();
    }
#endif
};

class SpriteElementPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EngineContext::logVerbosity = 1;
        ph::FileSystem::Instance()->SetBasePath(folder.Path());
        engine = static_cast<ENG_Impl*>(engCreate());
        engine->System_SetStateBool(ENG_USESOUND, false);
        engine->System_SetStateBool(ENG_WINDOWED, true);
        engine->System_SetStateBool(ENG_TEXTUREFILTER, false);
        engine->System_SetStateInt(ENG_SCREENWIDTH, 1024);
        engine->System_SetStateInt(ENG_SCREENHEIGHT, 768);
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
        ASSERT_NE(engine->device, nullptr);
        renderer = ph::Pointer<pr::DX8Renderer>(new pr::DX8Renderer(engine->device), ph::Adopt);
        cache.reset(new pr::ResourceCache());
        folder.Write("t/white.png", rendertest::SolidPng(8, 8, 0xFFFFFFFF));
    }
    void TearDown() override
    {
        root = nullptr;
        cache.reset();
        renderer = nullptr;
        while (EngineContext::engineRefCount > 0 && EngineContext::engineInstance)
            EngineContext::engineInstance->Release();
    }

    // An element drawing the white 8x8 texture with its top-left corner at
    // the element's position.
    wf::SpriteElement* AddSprite(wf::CompositeObject* parent, float x, float y)
    {
        ph::Pointer<pr::Animation> animation(new pr::Animation(ph::string("t/white")), ph::Adopt);
        wf::SpriteElement* sprite = new wf::SpriteElement();
        sprite->SetAnimation(animation.get());
        sprite->SetHotSpot(0, 0);
        sprite->SetXY(x, y);
        parent->Add(sprite);
        sprite->Release();
        return sprite;
    }

    // Draws the tree over black and reads the top-left corner of the screen.
    void Draw()
    {
        ASSERT_TRUE(engine->Gfx_BeginScene(nullptr));
        engine->Gfx_Clear(0xFF000000);
        root->RenderChildren(++stamp);
        engine->FlushBatch(false);
        screen = rendertest::ReadBackBufferCorner(engine->device, kScreen);
        engine->Gfx_EndScene();
    }
    Rgb At(int x, int y) const { return screen[y * kScreen + x]; }

    DriverLeaksIgnored leaksIgnored;
    testing_support::TempFolder folder;
    ENG_Impl* engine = nullptr;
    ph::Pointer<pr::DX8Renderer> renderer;
    std::unique_ptr<pr::ResourceCache> cache;
    ph::AutoreleasePool pool;
    ph::Pointer<wf::CompositeObject> root{new wf::CompositeObject(), ph::Adopt};
    std::vector<Rgb> screen;
    unsigned stamp = 0;
};

TEST_F(SpriteElementPixels, PlacedScaledAndFadedAsTheTreeSays)
{
    AddSprite(root.get(), 10, 10); // [10, 18) x [10, 18), opaque
    wf::SpriteElement* faded = AddSprite(root.get(), 30, 10);
    faded->SetOpacity(0.5f);
    wf::SpriteElement* unseen = AddSprite(root.get(), 50, 10);
    unseen->SetOpacity(0.009f);

    // A scaled, half-transparent parent: its child is twice the size, at
    // twice its offset, and half as bright; a child that ignores the parent's
    // opacity is fully bright.
    wf::Element* group = new wf::Element();
    root->Add(group);
    group->Release();
    group->SetXY(10, 40);
    group->SetScale(2);
    group->SetOpacity(0.5f);
    AddSprite(group, 0, 0);                                 // [10, 26) x [40, 56)
    AddSprite(group, 20, 0)->SetIgnoresParentOpacity(true); // [50, 66) x [40, 56)

    Draw();
    EXPECT_EQ(At(10, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(17, 17), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(18, 17), (Rgb{0, 0, 0}));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(At(33, 13)[c], 127, 2) << c;
    EXPECT_EQ(At(53, 13), (Rgb{0, 0, 0}));

    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(At(25, 55)[c], 127, 2) << c;
    EXPECT_EQ(At(26, 55), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(50, 40), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(65, 55), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(66, 55), (Rgb{0, 0, 0}));

    // Moving the parent moves what it holds in the next frame.
    group->SetX(0);
    Draw();
    EXPECT_EQ(At(40, 40), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(56, 40), (Rgb{0, 0, 0}));
}

} // namespace
