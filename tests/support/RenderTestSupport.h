#pragma once
// Test helpers of the renderer: a CPU texture, an engine that records the
// quads and clip rectangles it is given instead of drawing them, a Direct3D
// device on SDL's off-screen driver, and writers of small image fixtures.
#include "engine/ENG.h"
#include "engine/ENG_Impl.h"
#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3D8Window.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace rendertest
{

// A texture whose pixels live in memory: B, G, R, A bytes, rows of surface
// width. Its handle is a tag, never a device object: use it only with the
// recording engine.
class FakeTexture : public pr::Texture
{
public:
    // Storage is sized by the surface, which may be larger than the image, and starts at zero, so
    // each pixel is fully transparent until a test changes it.
    FakeTexture(int imageWidth, int imageHeight, int surfaceWidth, int surfaceHeight)
        : pixels(static_cast<size_t>(surfaceWidth) * surfaceHeight * 4, 0)
    {
        m_imageWidth = imageWidth;
        m_imageHeight = imageHeight;
        m_surfaceWidth = surfaceWidth;
        m_surfaceHeight = surfaceHeight;
    }

    // Alpha is the fourth byte of a pixel: with a surface width of 8, the point (2, 1) is byte (1
    // * 8 + 2) * 4 + 3 = 43. The coordinates are not checked and must lie on the surface. Writing
    // this way does not count as a lock.
    void SetAlpha(int x, int y, unsigned char a) { pixels[(y * m_surfaceWidth + x) * 4 + 3] = a; }

    IDirect3DTexture8* GetHandle() override { return reinterpret_cast<IDirect3DTexture8*>(this); }
    IDirect3DTexture8* GetNativeTexture() override { return GetHandle(); }
    // The result points into the live storage, not a copy, so writes through it change the texture
    // at once and Unlock has nothing to do. The next row starts m_surfaceWidth * 4 bytes further
    // on, however narrow the rectangle is.
    void* Lock(const pr::TextureRect* rect, int) override
    {
        ++locks;
        // An empty rectangle counts as none and yields the whole surface. Because this comes
        // before the bounds check, it does so even when its position lies outside.
        if (!rect || rect->GetWidth() == 0 || rect->GetHeight() == 0)
            return pixels.data();
        // The limits are those of the surface, so the padding beyond the image can be locked too.
        // A rectangle that reaches outside is refused whole, not trimmed.
        if (rect->GetX() < 0 || rect->GetY() < 0 || rect->GetMaxX() > m_surfaceWidth ||
            rect->GetMaxY() > m_surfaceHeight)
            return nullptr;
        return &pixels[(rect->GetY() * m_surfaceWidth + rect->GetX()) * 4];
    }
    void Unlock() override {}
    // Goes through Lock, so each call adds one to locks. A point off the surface gets null and
    // therefore false, even for threshold 0, which a point on the surface always passes. Alpha 128
    // passes threshold 128 but not 129.
    bool TestAlpha(int x, int y, unsigned threshold) override
    {
        const pr::TextureRect r(x, y, 1, 1);
        const unsigned char* p = static_cast<const unsigned char*>(Lock(&r, pr::LockReadOnly));
        return p && p[3] >= threshold;
    }
    void Bind() override {}
    // There is no cache to build: TestAlpha reads the current pixels each time, so a change by
    // SetAlpha shows without calling this.
    void GenerateAlphaTestCache(unsigned) override {}

    std::vector<unsigned char> pixels;
    // Counts each call of Lock, including refused ones and those made by TestAlpha.
    int locks = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// An engine that records the quads, clip rectangles, scenes, transforms and
// log lines it is given instead of drawing them. While it lives, engCreate
// hands it out as the engine, so everything that takes an engine reference in
// the test talks to it. References are counted on the engine singleton, and
// the calls it does not record go there too, as they would without it.
class RecordingEngine : public ENG
{
public:
    RecordingEngine() { engSetStandIn(this); }
    ~RecordingEngine()
    {
        engSetStandIn(nullptr);
        // A family slot still naming the stand-in gives its references back
        // to the singleton, where they were counted.
        for (ENG** slot :
             {&EngineContext::appEngine, &EngineContext::particleEngine, &EngineContext::fontEngine,
              &EngineContext::spriteEngine, &EngineContext::renderEngine})
            if (*slot == this)
                *slot = EngineContext::engineInstance;
    }

    // Stores a copy, so the caller may reuse its quad for the next call. Masked and plain quads
    // share one list, which keeps their common order but not which of the two calls was made.
    void Gfx_RenderMaskedQuad(const engQuad* quad) override { quads.push_back(*quad); }
    void Gfx_RenderQuad(const engQuad* quad) override { quads.push_back(*quad); }
    // The rectangle is only noted, never applied: a quad lying wholly outside it is still
    // recorded, with its full corners.
    void Gfx_SetClipping(int x, int y, int w, int h) override { clips.push_back({x, y, w, h}); }
    // Counts attempts, including those that beginSceneResult makes fail. The target is ignored, so
    // scenes on a target and on the screen add to the same number.
    bool Gfx_BeginScene(engTarget) override
    {
        ++scenes;
        return beginSceneResult;
    }
    void Gfx_Clear(uint32_t colour) override { clears.push_back(colour); }
    void System_Log(const char* format, ...) override
    {
        // The text must be formatted now, as the arguments are gone after the call. vsnprintf cuts
        // a longer line to 1023 characters and ends it with a zero. The singleton's own log does
        // not receive the line.
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        logLines.push_back(line);
    }

    std::vector<engQuad> quads;
    // Each engine transform with the number of quads drawn before it.
    struct Transform
    {
        // Also the index of the first quad drawn under the transform: after two quads it is 2, so
        // the transform holds from quads[2] up to the next entry's number. If two entries carry
        // the same number, the earlier one affected no quad.
        size_t quadsBefore;
        std::array<float, 7> args; // x, y, dx, dy, rotation, hscale, vscale
    };
    std::vector<Transform> transforms;
    std::vector<std::array<int, 4>> clips;
    std::vector<uint32_t> clears;
    std::vector<std::string> logLines;
    int scenes = 0;
    // Set to false to lead the code under test down its path for a scene that cannot begin.
    bool beginSceneResult = true;

    // Drops a reference on the singleton. It never destroys the recorder, whose life belongs to
    // the test that made it.
    void Release() override { Forward(&ENG::Release); }
    // The rest of what drawing and controls ask: nothing happens.
    bool Input_KeyDown(int key) override { return false; }
    // Key-down and character queries have fixed answers, while Input_KeyUp, Input_GetKeyState and
    // Input_GetKey still ask the singleton.
    int Input_GetChar() override { return 0; }
    // Not counted, so scenes alone cannot show whether begins and ends are balanced.
    void Gfx_EndScene() override {}
    void Gfx_SetTransform(float x, float y, float dx, float dy, float rotation, float hscale,
                          float vscale) override
    {
        // Recorded quads are not transformed: their corners stay as submitted, and a test that
        // wants screen positions must combine both lists through quadsBefore.
        transforms.push_back(Transform{quads.size(), {x, y, dx, dy, rotation, hscale, vscale}});
    }

    // The rest of the interface: the singleton's own answer.
    bool System_Initiate() override { return Forward(&ENG::System_Initiate); }
    // Acts on the real singleton, not on the recorder, so what it changes there remains after the
    // recorder has gone. The same holds for the state setters below.
    void System_Shutdown() override { return Forward(&ENG::System_Shutdown); }
    bool System_Start() override { return Forward(&ENG::System_Start); }
    const char* System_GetErrorMessage() override { return Forward(&ENG::System_GetErrorMessage); }
    bool System_Launch(const char* url) override { return Forward(&ENG::System_Launch, url); }
    void System_Snapshot(const char* filename) override { return Forward(&ENG::System_Snapshot, filename); }
    void System_SetStateBool(engBoolState state, bool value) override
    {
        // Returning a void expression is valid C++, which lets void methods and those with a
        // result share the one Forward.
        return Forward(&ENG::System_SetStateBool, state, value);
    }
    void System_SetStateFunc(engFuncState state, engCallback value) override
    {
        return Forward(&ENG::System_SetStateFunc, state, value);
    }
    void System_SetStateHwnd(engHwndState state, HWND value) override
    {
        return Forward(&ENG::System_SetStateHwnd, state, value);
    }
    void System_SetStateInt(engIntState state, int value) override
    {
        return Forward(&ENG::System_SetStateInt, state, value);
    }
    void System_SetStateString(engStringState state, const char* value) override
    {
        return Forward(&ENG::System_SetStateString, state, value);
    }
    bool System_GetStateBool(engBoolState state) override
    {
        return Forward(&ENG::System_GetStateBool, state);
    }
    engCallback System_GetStateFunc(engFuncState state) override
    {
        return Forward(&ENG::System_GetStateFunc, state);
    }
    HWND System_GetStateHwnd(engHwndState state) override
    {
        return Forward(&ENG::System_GetStateHwnd, state);
    }
    int System_GetStateInt(engIntState state) override { return Forward(&ENG::System_GetStateInt, state); }
    const char* System_GetStateString(engStringState state) override
    {
        return Forward(&ENG::System_GetStateString, state);
    }
    void* Resource_Load(const char* filename, uint32_t* size) override
    {
        // With no singleton the result is null and *size is not written, so a caller must test the
        // pointer before it reads the size.
        return Forward(&ENG::Resource_Load, filename, size);
    }
    void Resource_Free(void* res) override { return Forward(&ENG::Resource_Free, res); }
    bool Resource_AttachPack(const char* filename, const char* password) override
    {
        return Forward(&ENG::Resource_AttachPack, filename, password);
    }
    void Resource_RemovePack(const char* filename) override
    {
        return Forward(&ENG::Resource_RemovePack, filename);
    }
    void Resource_RemoveAllPacks() override { return Forward(&ENG::Resource_RemoveAllPacks); }
    const char* Resource_MakePath(const char* filename) override
    {
        return Forward(&ENG::Resource_MakePath, filename);
    }
    const char* Resource_EnumFiles(const char* wildcard) override
    {
        return Forward(&ENG::Resource_EnumFiles, wildcard);
    }
    const char* Resource_EnumFolders(const char* wildcard) override
    {
        return Forward(&ENG::Resource_EnumFolders, wildcard);
    }
    void Ini_SetInt(const char* section, const char* name, int value) override
    {
        return Forward(&ENG::Ini_SetInt, section, name, value);
    }
    int Ini_GetInt(const char* section, const char* name, int defaultValue) override
    {
        // With no singleton the answer is 0 and not defaultValue: asking with a default of 7 still
        // gives 0. The float and string getters likewise give 0 and null.
        return Forward(&ENG::Ini_GetInt, section, name, defaultValue);
    }
    void Ini_SetFloat(const char* section, const char* name, float value) override
    {
        return Forward(&ENG::Ini_SetFloat, section, name, value);
    }
    float Ini_GetFloat(const char* section, const char* name, float defaultValue) override
    {
        return Forward(&ENG::Ini_GetFloat, section, name, defaultValue);
    }
    void Ini_SetString(const char* section, const char* name, const char* value) override
    {
        return Forward(&ENG::Ini_SetString, section, name, value);
    }
    const char* Ini_GetString(const char* section, const char* name, const char* defaultValue) override
    {
        return Forward(&ENG::Ini_GetString, section, name, defaultValue);
    }
    void Random_Seed(int seed) override { return Forward(&ENG::Random_Seed, seed); }
    // With no singleton this returns 0 even when 0 is outside the range, as for min 5 and max 10.
    int Random_Int(int min, int max) override { return Forward(&ENG::Random_Int, min, max); }
    float Random_Float(float min, float max) override { return Forward(&ENG::Random_Float, min, max); }
    // With no singleton the time stays at 0, so a loop that waits for it to advance would not end.
    float Timer_GetTime() override { return Forward(&ENG::Timer_GetTime); }
    float Timer_GetDelta() override { return Forward(&ENG::Timer_GetDelta); }
    int Timer_GetFPS() override { return Forward(&ENG::Timer_GetFPS); }
    // Sound calls are neither recorded nor silenced here. They reach the singleton if there is
    // one; otherwise loading and playing return a zero handle.
    engEffect Effect_Load(const char* filename, uint32_t size) override
    {
        return Forward(&ENG::Effect_Load, filename, size);
    }
    void Effect_Free(engEffect effect) override { return Forward(&ENG::Effect_Free, effect); }
    engChannel Effect_Play(engEffect effect) override { return Forward(&ENG::Effect_Play, effect); }
    engChannel Effect_PlayEx(engEffect effect, int volume, int pan, float pitch, bool loop) override
    {
        return Forward(&ENG::Effect_PlayEx, effect, volume, pan, pitch, loop);
    }
    engMusic Music_Load(const char* filename, uint32_t size) override
    {
        return Forward(&ENG::Music_Load, filename, size);
    }
    void Music_Free(engMusic music) override { return Forward(&ENG::Music_Free, music); }
    engChannel Music_Play(engMusic music, bool loop, int order, int row) override
    {
        return Forward(&ENG::Music_Play, music, loop, order, row);
    }
    void Music_SetAmplification(engMusic music, int amplification) override
    {
        return Forward(&ENG::Music_SetAmplification, music, amplification);
    }
    int Music_GetAmplification(engMusic music) override
    {
        return Forward(&ENG::Music_GetAmplification, music);
    }
    int Music_GetLength(engMusic music) override { return Forward(&ENG::Music_GetLength, music); }
    void Music_SetPos(engMusic music, int order, int row) override
    {
        return Forward(&ENG::Music_SetPos, music, order, row);
    }
    bool Music_GetPos(engMusic music, int* order, int* row) override
    {
        // With no singleton this is false and order and row keep whatever they held.
        return Forward(&ENG::Music_GetPos, music, order, row);
    }
    void Music_SetInstrVolume(engMusic music, int instrument, int volume) override
    {
        return Forward(&ENG::Music_SetInstrVolume, music, instrument, volume);
    }
    int Music_GetInstrVolume(engMusic music, int instrument) override
    {
        return Forward(&ENG::Music_GetInstrVolume, music, instrument);
    }
    void Music_SetChannelVolume(engMusic music, int channel, int volume) override
    {
        return Forward(&ENG::Music_SetChannelVolume, music, channel, volume);
    }
    int Music_GetChannelVolume(engMusic music, int channel) override
    {
        return Forward(&ENG::Music_GetChannelVolume, music, channel);
    }
    engStream Stream_Load(const char* filename, uint32_t size) override
    {
        return Forward(&ENG::Stream_Load, filename, size);
    }
    void Stream_Free(engStream stream) override { return Forward(&ENG::Stream_Free, stream); }
    engChannel Stream_Play(engStream stream, bool loop, int volume) override
    {
        return Forward(&ENG::Stream_Play, stream, loop, volume);
    }
    void Channel_SetPanning(engChannel channel, int pan) override
    {
        return Forward(&ENG::Channel_SetPanning, channel, pan);
    }
    void Channel_SetVolume(engChannel channel, int volume) override
    {
        return Forward(&ENG::Channel_SetVolume, channel, volume);
    }
    void Channel_SetPitch(engChannel channel, float pitch) override
    {
        return Forward(&ENG::Channel_SetPitch, channel, pitch);
    }
    void Channel_Pause(engChannel channel) override { return Forward(&ENG::Channel_Pause, channel); }
    void Channel_Resume(engChannel channel) override { return Forward(&ENG::Channel_Resume, channel); }
    void Channel_Stop(engChannel channel) override { return Forward(&ENG::Channel_Stop, channel); }
    void Channel_PauseAll() override { return Forward(&ENG::Channel_PauseAll); }
    void Channel_ResumeAll() override { return Forward(&ENG::Channel_ResumeAll); }
    void Channel_StopAll() override { return Forward(&ENG::Channel_StopAll); }
    bool Channel_IsPlaying(engChannel channel) override { return Forward(&ENG::Channel_IsPlaying, channel); }
    float Channel_GetLength(engChannel channel) override { return Forward(&ENG::Channel_GetLength, channel); }
    float Channel_GetPos(engChannel channel) override { return Forward(&ENG::Channel_GetPos, channel); }
    void Channel_SetPos(engChannel channel, float seconds) override
    {
        return Forward(&ENG::Channel_SetPos, channel, seconds);
    }
    void Channel_SlideTo(engChannel channel, float time, int volume, int pan, float pitch) override
    {
        return Forward(&ENG::Channel_SlideTo, channel, time, volume, pan, pitch);
    }
    bool Channel_IsSliding(engChannel channel) override { return Forward(&ENG::Channel_IsSliding, channel); }
    // Returns nothing, so a caller cannot tell when there is no singleton: x and y then keep their
    // old values and should be initialised first.
    void Input_GetMousePos(float* x, float* y) override { return Forward(&ENG::Input_GetMousePos, x, y); }
    void Input_SetMousePos(float x, float y) override { return Forward(&ENG::Input_SetMousePos, x, y); }
    int Input_GetMouseWheel() override { return Forward(&ENG::Input_GetMouseWheel); }
    bool Input_IsMouseOver() override { return Forward(&ENG::Input_IsMouseOver); }
    bool Input_KeyUp(int key) override { return Forward(&ENG::Input_KeyUp, key); }
    bool Input_GetKeyState(int key) override { return Forward(&ENG::Input_GetKeyState, key); }
    const char* Input_GetKeyName(int key) override { return Forward(&ENG::Input_GetKeyName, key); }
    int Input_GetKey() override { return Forward(&ENG::Input_GetKey); }
    // False with no singleton, so a loop that drains events ends at once and leaves the event
    // unwritten.
    bool Input_GetEvent(engInputEvent* event) override { return Forward(&ENG::Input_GetEvent, event); }
    void System_SetCursor(HCURSOR cursor) override { return Forward(&ENG::System_SetCursor, cursor); }
    // Lines, triples and batches go to the singleton and leave no trace in quads, so a test that
    // looks only at the recorded quads does not see them.
    void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t colour, float z) override
    {
        return Forward(&ENG::Gfx_RenderLine, x1, y1, x2, y2, colour, z);
    }
    void Gfx_RenderTriple(const engTriple* triple) override
    {
        return Forward(&ENG::Gfx_RenderTriple, triple);
    }
    engVertex* Gfx_StartBatch(int primType, engTexture texture, engTexture mask, int blend,
                              int* maxPrim) override
    {
        // With no singleton the result is null and maxPrim is not written, so the pointer has to
        // be tested before vertices are filled in.
        return Forward(&ENG::Gfx_StartBatch, primType, texture, mask, blend, maxPrim);
    }
    void Gfx_FinishBatch(int primCount) override { return Forward(&ENG::Gfx_FinishBatch, primCount); }
    engTarget Target_Create(int width, int height, bool zbuffer) override
    {
        return Forward(&ENG::Target_Create, width, height, zbuffer);
    }
    void Target_Free(engTarget target) override { return Forward(&ENG::Target_Free, target); }
    engTexture Target_GetTexture(engTarget target) override
    {
        return Forward(&ENG::Target_GetTexture, target);
    }
    engTexture Texture_Create(int width, int height) override
    {
        return Forward(&ENG::Texture_Create, width, height);
    }
    engTexture Texture_Load(const char* filename, uint32_t size, bool mipmap) override
    {
        return Forward(&ENG::Texture_Load, filename, size, mipmap);
    }
    // The texture calls reach the singleton with the handle unchanged. The tag of a FakeTexture
    // must therefore not be passed to them, as no device object stands behind it.
    void Texture_Free(engTexture texture) override { return Forward(&ENG::Texture_Free, texture); }
    int Texture_GetWidth(engTexture texture, bool imageSize) override
    {
        return Forward(&ENG::Texture_GetWidth, texture, imageSize);
    }
    int Texture_GetHeight(engTexture texture, bool imageSize) override
    {
        return Forward(&ENG::Texture_GetHeight, texture, imageSize);
    }
    uint32_t* Texture_Lock(engTexture texture, bool readOnly, int left, int top, int width,
                           int height) override
    {
        // Null with no singleton. Unlike FakeTexture::Lock, this is not counted anywhere.
        return Forward(&ENG::Texture_Lock, texture, readOnly, left, top, width, height);
    }
    void Texture_Unlock(engTexture texture) override { return Forward(&ENG::Texture_Unlock, texture); }

private:
    // P comes from the method's signature and A from the arguments given. Keeping them apart lets
    // an argument convert to its parameter type at the call; a single pack would fail to deduce
    // when the two differ. The method name must not be overloaded in ENG, or its address would be
    // ambiguous.
    template <class R, class... P, class... A> static R Forward(R (ENG::*call)(P...), A... args)
    {
        // Read afresh on each call, so a singleton created or released while the recorder lives is
        // noticed. It must never be the recorder itself: the call through the member pointer is
        // virtual and would come straight back here without end.
        ENG* engine = EngineContext::engineInstance;
        // R() is the zero value of the result type: false, 0, 0.0f or a null pointer, and nothing
        // at all for void.
        return engine ? (engine->*call)(args...) : R();
    }
};
#pragma GCC diagnostic pop

// A Direct3D device on a hidden 64x64 SDL window (off-screen driver in tests).
class TestDevice
{
public:
    // Stops at the first step that fails and returns false, leaving what was made so far in the
    // fields for the destructor. Call it once per object, since a second call would overwrite
    // those pointers without releasing them.
    bool Open(int width = 64, int height = 64)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        // The handle given to the device is the SDL window itself.
        D3D8SetWindowResolver([](HWND handle) { return reinterpret_cast<SDL_Window*>(handle); });
        D3D8PrepareWindowAttributes();
        window = SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return false;
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d)
            return false;
        D3DDISPLAYMODE desktop;
        if (FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)))
            return false;
        D3DPRESENT_PARAMETERS params;
        // Fields not set below must be zero. That includes EnableAutoDepthStencil, so this device
        // has no depth buffer.
        std::memset(&params, 0, sizeof params);
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        // A windowed Direct3D 8 device takes its back buffer format from the desktop. The
        // read-back code counts on four bytes per pixel in it.
        params.BackBufferFormat = desktop.Format;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_COPY;
        params.hDeviceWindow = reinterpret_cast<HWND>(window);
        params.Windowed = TRUE;
        // Without this flag ReadBackBufferCorner could not lock the back buffer and would return
        // only -1 values.
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        return SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, params.hDeviceWindow,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
    }

    ~TestDevice()
    {
        // Released in the reverse order of creation: the device draws into the window, so the
        // window goes after it, and the video subsystem goes last. The null checks cover an Open
        // that stopped half way.
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            SDL_DestroyWindow(window);
        D3D8SetWindowResolver(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

// The top-left size x size pixels of the device's back buffer as R, G, B
// triples, row by row; -1 in each channel when it could not be read.
inline std::vector<std::array<int, 3>> ReadBackBufferCorner(IDirect3DDevice8* device, int size)
{
    // Filled with -1 beforehand, so both ways of failing return a vector of full length that a
    // test can index, with values no real channel can have.
    std::vector<std::array<int, 3>> pixels(static_cast<size_t>(size) * size, std::array<int, 3>{-1, -1, -1});
    IDirect3DSurface8* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return pixels;
    D3DLOCKED_RECT locked;
    // The square must fit in the back buffer, so size may not exceed the smaller side given to
    // Open.
    const RECT corner = {0, 0, size, size};
    if (SUCCEEDED(back->LockRect(&locked, &corner, D3DLOCK_READONLY)))
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Rows are Pitch bytes apart, which may be more than size * 4, so the offset
                // cannot be worked out from size alone.
                const unsigned char* p =
                    static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch + x * 4;
                // The bytes in memory are B, G, R, so they are swapped here. With size 4, the
                // pixel x = 1, y = 2 ends up at index 9.
                pixels[y * size + x] = {p[2], p[1], p[0]};
            }
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}

using testing_support::TempFolder;

// Pixels given as 0xAARRGGBB values, row by row.
inline std::string Png(int w, int h, const std::vector<uint32_t>& argb)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    // Both limits matter: with fewer values than pixels the rest stay transparent black, and
    // values beyond w * h are ignored.
    for (size_t i = 0; i < argb.size() && i * 4 < rgba.size(); ++i)
    {
        // The cast keeps the lowest byte after the shift: 0x80FF0010 is written as 255, 0, 16,
        // 128.
        rgba[i * 4 + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(argb[i]);
        rgba[i * 4 + 3] = static_cast<unsigned char>(argb[i] >> 24);
    }
    std::string out;
    // The string serves as a byte buffer. Appending with an explicit size keeps zero bytes inside
    // the file, and it also works if the data comes in several pieces. The writer's result is not
    // checked, so a failure shows as an empty string.
    stbi_write_png_to_func([](void* context, void* data, int size)
                           { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                           &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

inline std::string SolidPng(int w, int h, uint32_t argb)
{
    return Png(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

// Flat colour regions only: decoders agree on those within a step or two.
inline std::string Jpeg(int w, int h, const std::vector<uint32_t>& rgb)
{
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    // As in Png, missing pixels stay zero, here black, and extra values are ignored. JPEG has no
    // alpha, so the top byte of each value is dropped.
    for (size_t i = 0; i < rgb.size() && i * 3 < px.size(); ++i)
    {
        px[i * 3 + 0] = static_cast<unsigned char>(rgb[i] >> 16);
        px[i * 3 + 1] = static_cast<unsigned char>(rgb[i] >> 8);
        px[i * 3 + 2] = static_cast<unsigned char>(rgb[i]);
    }
    std::string out;
    // Even quality 100 loses a little, so tests should compare the decoded colours with a
    // tolerance.
    stbi_write_jpg_to_func([](void* context, void* data, int size)
                           { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
                           &out, w, h, 3, px.data(), 100);
    return out;
}

inline std::string SolidJpeg(int w, int h, uint32_t rgb)
{
    return Jpeg(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, rgb));
}

// A device, a renderer on it and a fresh base folder for the file system, with
// the log at the information level.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the device opens, so that lines logged while the device and the renderer are
        // made are already judged at this level. It is not put back at the end of the test.
        EngineContext::logVerbosity = 2;
        // On failure this returns before the renderer is made, so the renderer is never given a
        // null device and the test body does not run.
        ASSERT_TRUE(device.Open()) << SDL_GetError();
        renderer = ph::Pointer<pr::DX8Renderer>(new pr::DX8Renderer(device.device), ph::Adopt);
        ph::FileSystem::Instance()->SetBasePath(folder.Path());
    }

    // Log lines holding `text`.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // Members are destroyed from the bottom up: the renderer goes first, while its device still
    // exists, and the log goes last, after everything that might still write to it. Keep this
    // order when adding a member.
    testing_support::TestLog log;
    TestDevice device;
    TempFolder folder;
    ph::Pointer<pr::DX8Renderer> renderer;
};

} // namespace rendertest
