// 10,000 textured, blended 32×32 quads per frame through the engine's quad
// batcher, against a hand-written OpenGL loop that uploads the same vertices
// and draws them with one glDrawElements per 4,000 vertices, in the same
// context. Then the same scene with the texture alternating every quad.
#include "BenchReport.h"

#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

const int kQuads = 10000;
const int kQuadSize = 32;
const int kScreenWidth = 800;
const int kScreenHeight = 600;
const int kFrames = 300;
const int kWarmUp = 10;
// A batch must stay at or below 16,384 quads, because its vertices are addressed with 16-bit
// indices; 1,000 quads use indices 0 to 3,999.
const int kBatchQuads = 1000; // 4,000 vertices
const double kTarget = 1.3;
const double kAlternatingTarget = 1.1;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The fixed seed puts the quads at the same places on every run. Quads with an even index get a
// and those with an odd index get b, an order that HandWritten::Frame repeats by parity instead of
// reading tex.
std::vector<engQuad> Scene(engTexture a, engTexture b)
{
    std::vector<engQuad> quads(kQuads);
    uint32_t seed = 12345;
    auto next = [&seed](int range)
    {
        // The unsigned product wraps modulo 2^32 by design. The low eight bits are dropped because
        // they repeat with short periods in such a generator. The result is a whole number from 0
        // to range - 1, so range must be positive.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < kQuads; ++i)
    {
        engQuad& q = quads[i];
        // x is at most 767 and y at most 567, so a quad's far edges reach 799 and 599 and it is
        // never clipped by the screen. Swapping the two calls would change the whole scene.
        const float x = next(kScreenWidth - kQuadSize), y = next(kScreenHeight - kQuadSize);
        const float xs[4] = {x, x + kQuadSize, x + kQuadSize, x},
                    ys[4] = {y, y, y + kQuadSize, y + kQuadSize};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        // Opaque white leaves the texel unchanged when colour and texture are multiplied, and a
        // depth of 0.5 lies inside the -1 to 1 range of the projection in HandWritten::Frame.
        for (int k = 0; k < 4; ++k)
            q.v[k] = {xs[k], ys[k], 0.5f, 0xFFFFFFFF, us[k], vs[k], 0, 0};
        q.tex = i % 2 ? b : a;
        q.blend = ENG_BLEND_ALPHA;
    }
    return quads;
}

// A 32×32 texture whose alpha falls off towards the edges, so that blending works.
void FillTexture(ENG* engine, engTexture t, uint32_t rgb, uint8_t* glCopy)
{
    // If the lock yields null, only glCopy is filled and the unlock is skipped.
    uint32_t* texels = engine->Texture_Lock(t, false);
    for (int y = 0; y < kQuadSize; ++y)
        for (int x = 0; x < kQuadSize; ++x)
        {
            // edge counts texels to the nearest border, from 0 to 15. Alpha is 64 on the border,
            // 232 at edge 7, and from edge 8 inwards (64 + 192 = 256) it is held at 255.
            const int edge = std::min(std::min(x, kQuadSize - 1 - x), std::min(y, kQuadSize - 1 - y));
            const uint32_t alpha = static_cast<uint32_t>(std::min(255, 64 + edge * 24));
            // rgb must have a zero top byte, or its bits would mix into the alpha.
            const uint32_t argb = (alpha << 24) | rgb;
            if (texels)
                texels[y * kQuadSize + x] = argb;
            // On a little-endian machine the four bytes land as blue, green, red, alpha, the order
            // in which HandWritten uploads them as GL_BGRA. glCopy needs room for 32 * 32 * 4 =
            // 4,096 bytes.
            std::memcpy(glCopy + (y * kQuadSize + x) * 4, &argb, 4);
        }
    if (texels)
        engine->Texture_Unlock(t);
}

// The hand-written loop: its own texture objects, a stream vertex buffer
// and a static index buffer, every state saved and put back around it so
// that the engine's device finds OpenGL as it left it.
class HandWritten
{
public:
    // Needs a current OpenGL context. The pixels are copied into the textures here, so the
    // caller's arrays need not outlive the call.
    HandWritten(const uint8_t* pixelsA, const uint8_t* pixelsB)
    {
        glGenTextures(2, m_textures);
        const uint8_t* pixels[2] = {pixelsA, pixelsB};
        for (int i = 0; i < 2; ++i)
        {
            glBindTexture(GL_TEXTURE_2D, m_textures[i]);
            // Only level 0 is uploaded, while the default minifying filter reads mipmaps; hence
            // the level limit and the plain linear filter.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuadSize, kQuadSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         pixels[i]);
        }
        std::vector<uint16_t> indices(kBatchQuads * 6);
        for (int q = 0; q < kBatchQuads; ++q)
        {
            // Quad 1 gives the indices 4, 5, 6, 6, 7, 4: two triangles sharing a diagonal. One
            // static buffer serves all batches because each uploads its vertices from offset 0.
            const uint16_t n = static_cast<uint16_t>(q * 4);
            const uint16_t six[6] = {n,
                                     static_cast<uint16_t>(n + 1),
                                     static_cast<uint16_t>(n + 2),
                                     static_cast<uint16_t>(n + 2),
                                     static_cast<uint16_t>(n + 3),
                                     n};
            std::memcpy(&indices[q * 6], six, sizeof six);
        }
        glGenBuffers(1, &m_vbo);
        glGenBuffers(1, &m_ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 2, indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    ~HandWritten()
    {
        glDeleteBuffers(1, &m_vbo);
        glDeleteBuffers(1, &m_ibo);
        glDeleteTextures(2, m_textures);
    }

    // One frame: clear, the quads in batches, present, and wait for it.
    void Frame(SDL_Window* window, const std::vector<engQuad>& quads, bool alternate)
    {
        // glPushAttrib does not cover the framebuffer binding, so it is read here and bound again
        // at the end.
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glMatrixMode(GL_TEXTURE);
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        // Each texture unit has its own matrix stack, so unit 0 must be active both here and at
        // the matching pop. The attribute stack does not hold matrices, which is why all three are
        // pushed separately.
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // Top and bottom are swapped so that y grows downwards and one unit is one pixel, as the
        // scene's coordinates expect.
        glOrtho(0, kScreenWidth, kScreenHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kScreenWidth, kScreenHeight);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        // The threshold lies between alpha 0 and 1 of 255, so it would drop only fully transparent
        // fragments. These textures start at 64, so the test runs but rejects nothing.
        glAlphaFunc(GL_GEQUAL, 0.75f / 255.0f);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // Texture coordinate arrays are switched per client unit. Ending on unit 0 makes the later
        // glTexCoordPointer apply to it.
        glClientActiveTexture(GL_TEXTURE1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        const GLsizei stride = sizeof(engVertex);
        // One texture takes 10,000 / 1,000 = 10 draws per frame; alternating textures force a
        // draw, and an upload, for every quad.
        const int perDraw = alternate ? 1 : kBatchQuads;
        for (int first = 0; first < kQuads; first += perDraw)
        {
            const int count = std::min(perDraw, kQuads - first);
            // When alternating, first is the quad's own index, so its parity picks the same
            // texture as Scene did.
            glBindTexture(GL_TEXTURE_2D, m_textures[alternate ? first % 2 : 0]);
            m_staging.resize(static_cast<size_t>(count) * 4);
            for (int q = 0; q < count; ++q)
                std::memcpy(&m_staging[q * 4], quads[first + q].v, sizeof(engQuad::v));
            // Specifying the whole store again lets the driver supply fresh memory rather than
            // wait for an earlier draw still reading the old one.
            glBufferData(GL_ARRAY_BUFFER, m_staging.size() * sizeof(engVertex), m_staging.data(),
                         GL_STREAM_DRAW);
            glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(0));
            // The offsets follow engVertex: three floats take 12 bytes and the packed colour 4, so
            // texture coordinates start at 16. A change to that layout must be repeated here.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(12));
            glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(16));
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        SDL_GL_SwapWindow(window);
        // Waiting for the GPU puts the drawing itself into the measured time, as EngineFrame does
        // too.
        glFinish();

        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_TEXTURE);
        // This pop must come before glPopAttrib, which may switch to another texture unit.
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopClientAttrib();
        glPopAttrib();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }

private:
    GLuint m_textures[2] = {};
    GLuint m_vbo = 0, m_ibo = 0;
    // Kept between frames so that its memory is reused once it has grown to a full batch.
    std::vector<engVertex> m_staging;
};

bool EngineFrame(ENG_Impl* engine, const std::vector<engQuad>& quads)
{
    if (!engine->Gfx_BeginScene())
        return false;
    engine->Gfx_Clear(0xFF000000);
    for (const engQuad& q : quads)
        engine->Gfx_RenderQuad(&q);
    engine->Gfx_EndScene();
    glFinish();
    return true;
}

// Frames alternate between the two sides, so that both see the same machine.
bool Compare(ENG_Impl* engine, HandWritten& hand, SDL_Window* window, const std::vector<engQuad>& quads,
             bool alternate, std::vector<double>* engineTimes, std::vector<double>* handTimes, int* draws)
{
    for (int f = 0; f < kWarmUp + kFrames; ++f)
    {
        const double a = Now();
        if (!EngineFrame(engine, quads))
            return false;
        // This one reading ends the engine's interval and starts the other.
        const double b = Now();
        hand.Frame(window, quads, alternate);
        const double c = Now();
        // The first 10 rounds are drawn but not recorded, leaving 300 samples per side.
        if (f >= kWarmUp)
        {
            engineTimes->push_back(b - a);
            handTimes->push_back(c - b);
        }
    }
    *draws = engine->gfxCounters.lastFrameDrawCalls;
    return true;
}

} // namespace

int main()
{
    ENG_Impl* engine = static_cast<ENG_Impl*>(engCreate());
    engine->System_SetStateBool(ENG_USESOUND, false);
    engine->System_SetStateBool(ENG_WINDOWED, true);
    engine->System_SetStateInt(ENG_SCREENWIDTH, kScreenWidth);
    engine->System_SetStateInt(ENG_SCREENHEIGHT, kScreenHeight);
    if (!engine->OpenWindow() || !engine->GfxInit())
    {
        std::printf("bench_quads: no device (%s)\n", engine->System_GetErrorMessage());
        return 1;
    }
    // The mode search may have moved the screen to a listed size.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    std::vector<uint8_t> pixelsA(kQuadSize * kQuadSize * 4), pixelsB(kQuadSize * kQuadSize * 4);
    engTexture a = engine->Texture_Create(kQuadSize, kQuadSize);
    engTexture b = engine->Texture_Create(kQuadSize, kQuadSize);
    FillTexture(engine, a, 0x00FF8040, pixelsA.data());
    FillTexture(engine, b, 0x004080FF, pixelsB.data());
    int result = 0;
    {
        // The enclosing block destroys hand, and with it the OpenGL objects, before the engine is
        // released below.
        HandWritten hand(pixelsA.data(), pixelsB.data());
        const std::vector<engQuad> alternating = Scene(a, b);
        // Both scenes share their positions, so they differ only in texture changes.
        std::vector<engQuad> single = alternating;
        for (engQuad& q : single)
            q.tex = a;

        std::vector<double> e1, h1, e2, h2;
        int draws1 = 0, draws2 = 0;
        if (!Compare(engine, hand, window, single, false, &e1, &h1, &draws1) ||
            !Compare(engine, hand, window, alternating, true, &e2, &h2, &draws2))
        {
            std::printf("bench_quads: a scene failed to open\n");
            result = 1;
        }
        else
        {
            std::printf("%d quads of %d x %d, %d x %d screen, median of %d frames (ms per frame)\n", kQuads,
                        kQuadSize, kQuadSize, engine->screenWidth, engine->screenHeight, kFrames);
            std::printf("engine draw calls per frame: %d with one texture, %d alternating\n", draws1, draws2);
            bench::PrintTableHeader();
            bench::PrintTableRow("quads, one texture", e1, h1, "ms");
            bench::PrintTableRow("quads, alternating textures", e2, h2, "ms");
            bench::PrintRatio("quads_one_texture", e1, h1, kTarget);
            bench::PrintRatio("quads_alternating_textures", e2, h2, kAlternatingTarget);
        }
    }
    engine->Texture_Free(a);
    engine->Texture_Free(b);
    engine->Release();
    return result;
}
