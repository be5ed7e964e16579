// 2,000 sprites of one texture drawn per frame through pr::Sprite, against the
// same quads sent straight to the engine core's quad submission.
#include "BenchReport.h"

#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "render/Renderer.h"
#include "render/Sprite.h"
#include "render/Texture.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

const int kSprites = 2000;
// One timing covers ten frames, so the reported milliseconds are per round and not per frame.
const int kFramesPerRound = 10;
const int kRounds = 31;
const double kTarget = 1.15;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sprites fill a grid of 50 columns. The last one, i = 1999, is at x = 49 * 15 = 735 and y = 39 *
// 14 = 546, inside the 800 by 600 screen.
float X(int i)
{
    return static_cast<float>((i % 50) * 15);
}
float Y(int i)
{
    return static_cast<float>((i / 50) * 14);
}

// Milliseconds for a round of frames, each drawn by `draw` between the scene calls.
template <class Draw> double TimeRound(ENG* engine, Draw draw)
{
    const double start = Now();
    for (int f = 0; f < kFramesPerRound; ++f)
    {
        if (!engine->Gfx_BeginScene(nullptr))
            return 0;
        engine->Gfx_Clear(0xFF000000);
        draw();
        engine->Gfx_EndScene();
    }
    return Now() - start;
}

} // namespace

int main()
{
    ENG_Impl* engine = static_cast<ENG_Impl*>(engCreate());
    engine->System_SetStateBool(ENG_USESOUND, false);
    engine->System_SetStateBool(ENG_WINDOWED, true);
    engine->System_SetStateInt(ENG_SCREENWIDTH, 800);
    engine->System_SetStateInt(ENG_SCREENHEIGHT, 600);
    if (!engine->System_Initiate() || !engine->device)
    {
        std::printf("bench: sprites could not start the engine: %s\n", engine->System_GetErrorMessage());
        return 1;
    }
    {
        // This block ends before engine->Release, so the sprites, texture and renderer are gone
        // before the engine they use.
        ph::Pointer<pr::DX8Renderer> renderer(new pr::DX8Renderer(engine->device), ph::Adopt);
        ph::Pointer<pr::DX8Texture> texture(renderer->CreateWhiteTexture(32, 32), ph::Adopt);
        std::vector<ph::Pointer<pr::Sprite>> sprites;
        std::vector<engQuad> quads;
        for (int i = 0; i < kSprites; ++i)
        {
            sprites.emplace_back(new pr::Sprite(texture.get(), 0, 0, 32, 32), ph::Adopt);
            // The hot spot is the middle of the 32 by 32 sprite, which is where the 16 subtracted
            // from the quads below comes from.
            sprites.back()->SetHotSpot(16, 16);
            // The quad the sprite itself submits when drawn at the same place.
            sprites.back()->GetLocalQuad(&quads.emplace_back());
            for (engVertex& v : quads.back().v)
            {
                // Sprite 51 has X = 15 and Y = 14, so its quad moves by -1 and -2. Doing this up
                // front keeps the arithmetic out of the baseline's timing.
                v.x += X(i) - 16;
                v.y += Y(i) - 16;
            }
        }

        auto throughSprites = [&]
        {
            for (int i = 0; i < kSprites; ++i)
                sprites[i]->Render(X(i), Y(i));
        };
        auto straight = [&]
        {
            for (const engQuad& q : quads)
                engine->Gfx_RenderQuad(&q);
        };

        // The results of these two rounds are dropped, so first-use costs stay out of the figures.
        TimeRound(engine, throughSprites); // warm-up
        TimeRound(engine, straight);
        std::vector<double> viaSprites, baseline;
        for (int r = 0; r < kRounds; ++r)
        {
            // The sides take turns, so a slow drift of the machine affects both sets of timings
            // alike.
            viaSprites.push_back(TimeRound(engine, throughSprites));
            baseline.push_back(TimeRound(engine, straight));
        }
        bench::PrintTableHeader();
        bench::PrintTableRow("2000 sprites, 10 frames", viaSprites, baseline, "ms");
        bench::PrintRatio("sprites_2000_per_frame", viaSprites, baseline, kTarget);
    }
    engine->Release();
    return 0;
}
