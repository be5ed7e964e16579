#pragma once
#include <cstdarg>
// The one implementation of ENG. The application shell reaches several of its
// fields and internal operations directly (window, timing, geometry, input),
// so they are public.
#include "engine/ENG.h"
#include "engine/GfxCounters.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <deque>
#include <string>
#include <vector>

struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DVertexBuffer8;
struct IDirect3DIndexBuffer8;
struct IDirect3DSurface8;
// Present parameters and matrices are the device layer's records; the engine
// only keeps them, so it holds them through pointers made by the graphics code.
struct D3DPRESENT_PARAMETERS;
struct D3DXMATRIX;

// The moving average of frame durations used by adaptive pacing.
struct engPacingState
{
    float average = 0; // ms
};

// One attached zip pack: absolute upper-case path and its password.
struct engPack
{
    std::string path;
    std::string password;
};

// A sound stream made from a buffer the engine loaded; the buffer lives as long.
struct engSoundStream
{
    engStream stream;
    void* data;
};

class ENG_Impl final : public ENG
{
public:
    // --- ENG -------------------------------------------------------------
    void Release() override;

    bool System_Initiate() override;
    void System_Shutdown() override;
    bool System_Start() override;
    const char* System_GetErrorMessage() override;
    void System_Log(const char* format, ...) override;
    bool System_Launch(const char* url) override;
    void System_Snapshot(const char* filename = nullptr) override;

    void System_SetStateBool(engBoolState state, bool value) override;
    void System_SetStateFunc(engFuncState state, engCallback value) override;
    void System_SetStateHwnd(engHwndState state, HWND value) override;
    void System_SetStateInt(engIntState state, int value) override;
    void System_SetStateString(engStringState state, const char* value) override;
    bool System_GetStateBool(engBoolState state) override;
    engCallback System_GetStateFunc(engFuncState state) override;
    HWND System_GetStateHwnd(engHwndState state) override;
    int System_GetStateInt(engIntState state) override;
    const char* System_GetStateString(engStringState state) override;

    void* Resource_Load(const char* filename, uint32_t* size = nullptr) override;
    void Resource_Free(void* res) override;
    bool Resource_AttachPack(const char* filename, const char* password = nullptr) override;
    void Resource_RemovePack(const char* filename) override;
    void Resource_RemoveAllPacks() override;
    const char* Resource_MakePath(const char* filename = nullptr) override;
    const char* Resource_EnumFiles(const char* wildcard = nullptr) override;
    const char* Resource_EnumFolders(const char* wildcard = nullptr) override;

    void Ini_SetInt(const char* section, const char* name, int value) override;
    int Ini_GetInt(const char* section, const char* name, int defaultValue) override;
    void Ini_SetFloat(const char* section, const char* name, float value) override;
    float Ini_GetFloat(const char* section, const char* name, float defaultValue) override;
    void Ini_SetString(const char* section, const char* name, const char* value) override;
    const char* Ini_GetString(const char* section, const char* name, const char* defaultValue) override;

    void Random_Seed(int seed = 0) override;
    int Random_Int(int min, int max) override;
    float Random_Float(float min, float max) override;

    float Timer_GetTime() override;
    float Timer_GetDelta() override;
    int Timer_GetFPS() override;

    engEffect Effect_Load(const char* filename, uint32_t size = 0) override;
    void Effect_Free(engEffect effect) override;
    engChannel Effect_Play(engEffect effect) override;
    engChannel Effect_PlayEx(engEffect effect, int volume = 100, int pan = 0, float pitch = 1.0f,
                             bool loop = false) override;
    engMusic Music_Load(const char* filename, uint32_t size = 0) override;
    void Music_Free(engMusic music) override;
    engChannel Music_Play(engMusic music, bool loop, int order = -1, int row = -1) override;
    void Music_SetAmplification(engMusic music, int amplification) override;
    int Music_GetAmplification(engMusic music) override;
    int Music_GetLength(engMusic music) override;
    void Music_SetPos(engMusic music, int order, int row) override;
    bool Music_GetPos(engMusic music, int* order, int* row) override;
    void Music_SetInstrVolume(engMusic music, int instrument, int volume) override;
    int Music_GetInstrVolume(engMusic music, int instrument) override;
    void Music_SetChannelVolume(engMusic music, int channel, int volume) override;
    int Music_GetChannelVolume(engMusic music, int channel) override;
    engStream Stream_Load(const char* filename, uint32_t size = 0) override;
    void Stream_Free(engStream stream) override;
    engChannel Stream_Play(engStream stream, bool loop, int volume = 100) override;
    void Channel_SetPanning(engChannel channel, int pan) override;
    void Channel_SetVolume(engChannel channel, int volume) override;
    void Channel_SetPitch(engChannel channel, float pitch) override;
    void Channel_Pause(engChannel channel) override;
    void Channel_Resume(engChannel channel) override;
    void Channel_Stop(engChannel channel) override;
    void Channel_PauseAll() override;
    void Channel_ResumeAll() override;
    void Channel_StopAll() override;
    bool Channel_IsPlaying(engChannel channel) override;
    float Channel_GetLength(engChannel channel) override;
    float Channel_GetPos(engChannel channel) override;
    void Channel_SetPos(engChannel channel, float seconds) override;
    void Channel_SlideTo(engChannel channel, float time, int volume, int pan = -101,
                         float pitch = -1) override;
    bool Channel_IsSliding(engChannel channel) override;

    void Input_GetMousePos(float* x, float* y) override;
    void Input_SetMousePos(float x, float y) override;
    int Input_GetMouseWheel() override;
    bool Input_IsMouseOver() override;
    bool Input_KeyDown(int key) override;
    bool Input_KeyUp(int key) override;
    bool Input_GetKeyState(int key) override;
    const char* Input_GetKeyName(int key) override;
    int Input_GetKey() override;
    int Input_GetChar() override;
    bool Input_GetEvent(engInputEvent* event) override;

    void System_SetCursor(HCURSOR cursor) override;

    bool Gfx_BeginScene(engTarget target = nullptr) override;
    void Gfx_EndScene() override;
    void Gfx_Clear(uint32_t colour) override;
    void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t colour = 0xFFFFFFFF,
                        float z = 0.5f) override;
    void Gfx_RenderTriple(const engTriple* triple) override;
    void Gfx_RenderQuad(const engQuad* quad) override;
    void Gfx_RenderMaskedQuad(const engQuad* quad) override;
    engVertex* Gfx_StartBatch(int primType, engTexture texture, engTexture mask, int blend,
                              int* maxPrim) override;
    void Gfx_FinishBatch(int primCount) override;
    void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) override;
    void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rotation = 0,
                          float hscale = 0, float vscale = 0) override;

    engTarget Target_Create(int width, int height, bool zbuffer) override;
    void Target_Free(engTarget target) override;
    engTexture Target_GetTexture(engTarget target) override;

    engTexture Texture_Create(int width, int height) override;
    engTexture Texture_Load(const char* filename, uint32_t size = 0, bool mipmap = false) override;
    void Texture_Free(engTexture texture) override;
    int Texture_GetWidth(engTexture texture, bool imageSize = false) override;
    int Texture_GetHeight(engTexture texture, bool imageSize = false) override;
    uint32_t* Texture_Lock(engTexture texture, bool readOnly = true, int left = 0, int top = 0, int width = 0,
                           int height = 0) override;
    void Texture_Unlock(engTexture texture) override;

    // --- internal operations (the shell calls several directly) ----------
    ENG_Impl();
    ~ENG_Impl();
    ENG_Impl(const ENG_Impl&) = delete;
    ENG_Impl& operator=(const ENG_Impl&) = delete;

    void PostError(const char* text);
    // The engine's informational lines (start-up banner, adapter, mode): the
    // same as System_Log, but at information level in the program's log.
    void LogInfo(const char* format, ...);
    void WriteLogLine(int level, const char* format, va_list args);
    // The file a snapshot without a name goes to: the first "shotNNN.bmp" of
    // the application folder that does not exist yet.
    std::string NextSnapshotPath();
    // Writes one value into the ini file; a file that cannot be rewritten is
    // left as it was, with "cannot save" in the log.
    void SaveIniValue(const char* section, const char* name, const char* value);

    // Window, focus and timing (ENG_ImplWindow.cpp, ENG_ImplLoop.cpp).
    void PaintBlack(HWND hwnd);
    void FocusChange(bool isActive);
    bool ToggleFullscreen();
    void Resize(int width, int height);
    void UpdatePowerStatus();
    void SetupWindowStyle();
    uint32_t DoFramePacing(uint32_t measured, engPacingState* record, uint32_t fixed);

    // The one start-up of the engine's window, taken by the application
    // shell's start-up (with its window procedure and the application's title)
    // and by the engine's own (WindowProc and `title`).
    static constexpr const char* kWindowClass = "ENG__WNDCLASS";
    // How far StartWindow goes: the window and input only (for tests that
    // need no device), or the device and the frame clock too.
    enum class StartSteps
    {
        Window,
        WindowAndDevice
    };
    enum class StartFailure
    {
        None,
        WindowClass, // "Can't register window class"
        Window,      // "Can't create window"
        Device       // the engine has been shut down
    };
    // In order: the window class with `procedure`, the window rectangles,
    // the window (painted black, shown, given to the engine), 1 ms timer
    // resolution, the random seed 0, the power status and input; with the
    // device also the device, black once more and the frame clock from now.
    // A failed class or window leaves no class registered; a failed device
    // shuts the engine down (the device posts its own error). A failed class
    // or window is told by the caller: each road logs it its own way.
    StartFailure StartWindow(HMODULE module, WNDPROC procedure, const std::string& windowTitle,
                             StartSteps steps);
    // The failure's line, as both roads log it; empty for None and Device.
    static const char* StartFailureText(StartFailure failure);
    // The start-up banner's lines about the machine: the local date and time,
    // the system's version and the memory.
    static std::vector<std::string> SystemLines();
    // Registers kWindowClass for the module with the given window procedure.
    bool RegisterWindowClass(HMODULE module, WNDPROC procedure);
    void UnregisterWindowClass(HMODULE module);
    // The windowed and full-screen rectangles and styles for the screen size;
    // with a parent window the window is its child, and windowed.
    void ComputeWindowGeometry();
    // The window in the current mode, with the rectangles computed above.
    HWND CreateEngineWindow(HMODULE module, const std::string& windowTitle);
    // 1 ms timer resolution, the random seed 0 and the power status.
    void StartTimingAndPower();
    // The frame clock from now: time 0, the counters and the loop depth 0.
    void ResetClock();
    // The engine's own start-up up to input, with no device: StartWindow with
    // WindowProc and `title`, a failure posted as the engine's error.
    bool OpenWindow();
    // The engine's own window procedure; the shell installs its own instead.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    // The head of both window procedures. Answers the engine when the message
    // is left to the procedure; null, with the answer in `answer`, when it was
    // answered here: by the default procedure while there is no engine, or as
    // both procedures handle it alike (creation and destruction, the cursor,
    // key releases and the mouse buttons and wheel).
    static ENG_Impl* HandleCommonMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& answer);
    // Queues a key press: the virtual key, the scan code (bits 16-23 of
    // lparam), the repeat flag when the key was already down (bit 30), and no
    // position.
    void QueueKeyDown(WPARAM key, LPARAM lparam);

    // Input (ENG_ImplInput.cpp).
    void InputInit();
    void BuildEvent(int key, int type, int scan, int flags, int x, int y);
    void UpdateMouseOver();
    void ClearQueue();

    // Sound (ENG_ImplSound.cpp).
    bool SoundInit();
    void SoundDone();
    void SoundApplyVolumes();

    // Graphics (ENG_ImplGraphics.cpp).
    bool GfxInit();
    void GfxDone();
    bool GfxRestore();
    bool InitBuffers();
    void FlushBatch(bool endScene = false);
    void SetBlendMode(int blend);
    void SetProjection(int width, int height);
    static int FormatId(int format);
    // Graphics side of the states: construction and destruction of the device
    // records, and the device work behind ENG_WINDOWED, ENG_FPS, the sampler
    // states and the snapshot.
    void GfxConstruct();
    void GfxDestruct();
    void GfxSetWindowed(bool value);
    void GfxFpsChanging(int oldValue, int newValue);
    void GfxSamplerStatesChanged();
    void SetFirstStageFilter(bool nearest);
    void SetBatchNearest(bool nearest);
    bool GfxSaveSnapshot(const char* path);

    // --- host --------------------------------------------------------------
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    bool active = false;
    std::string errorText;
    std::string appPath;
    std::string iniValue;

    // --- callbacks ---------------------------------------------------------
    engCallback frameFunc = nullptr;
    engCallback renderFunc = nullptr;
    engCallback focusLostFunc = nullptr;
    engCallback focusGainFunc = nullptr;
    engCallback gfxRestoreFunc = nullptr;
    engCallback exitFunc = nullptr;
    engCallback modeChangedFunc = nullptr;
    engCallback modeChangingFunc = nullptr;

    // --- window and display settings -------------------------------------
    const char* iconName = nullptr; // a resource name, or a resource number as a pointer value
    std::string title = "ENG";
    int screenWidth = 800;
    int screenHeight = 600;
    int screenBpp = 32;
    bool windowed = false;
    bool zBuffer = false;
    bool textureFilter = true;
    std::string iniFile;
    std::string logFile;
    bool useSound = true;
    int sampleRate = 44100;
    int fxVolume = 100;
    int musicVolume = 100;
    int streamVolume = 100;
    int fpsSetting = 0;
    bool hideMouse = true;
    bool dontSuspend = false;
    HWND parentWindow = nullptr;
    HCURSOR cursor = nullptr;
    bool textureClamp = false;
    int powerStatus = ENG_PWR_UNSUPPORTED;
    HMODULE kernel32Module = nullptr;
    GetSystemPowerStatusProc getPowerStatusProc = nullptr;

    // --- window geometry ---------------------------------------------------
    RECT windowedRect = {0, 0, 0, 0};
    LONG windowedStyle = 0;
    RECT fullscreenRect = {0, 0, 0, 0};
    LONG fullscreenStyle = 0;

    // --- Direct3D ------------------------------------------------------------
    D3DPRESENT_PARAMETERS* presentParams = nullptr; // one of the next two
    D3DPRESENT_PARAMETERS* windowedPresentParams = nullptr;
    D3DPRESENT_PARAMETERS* fullscreenPresentParams = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    IDirect3DSurface8* screenSurface = nullptr;
    IDirect3DSurface8* screenDepth = nullptr;
    D3DXMATRIX* viewMatrix = nullptr;
    D3DXMATRIX* projMatrix = nullptr;
    engRenderTarget* targets = nullptr;
    engRenderTarget* currentTarget = nullptr;
    engTextureRecord* textureList = nullptr;
    engVertex* vertices = nullptr; // null while no scene is open
    int primCount = 0;
    int primType = ENG_PRIM_QUADS;
    int blendMode = -1;
    engTexture currentTexture = nullptr;
    engTexture currentMask = nullptr;
    // The quads of the batch being queued sample the nearest texel of the
    // first stage; the texture's size there (see ENG_ImplBatch.cpp).
    bool batchNearest = false;
    int batchTextureWidth = 0, batchTextureHeight = 0;
    engGfxCounters gfxCounters;

    // --- sound ---------------------------------------------------------------
    HMODULE soundModule = nullptr;
    bool soundSilent = false;
    std::vector<engSoundStream> soundStreams;

    // --- input ---------------------------------------------------------------
    int lastKey = 0;
    int lastChar = 0;
    int wheel = 0;
    float mouseX = 0;
    float mouseY = 0;
    bool mouseOver = false;
    bool captured = false;
    BYTE keyStates[256] = {};
    bool keyStatesMarked = false; // something may be set in keyStates
    std::deque<engInputEvent> eventQueue;

    // --- files ---------------------------------------------------------------
    std::string pathBuffer;
    std::vector<engPack> packs; // newest first
    HANDLE findHandle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA findData;

    // --- timing --------------------------------------------------------------
    float time = 0;
    float delta = 0;
    uint32_t fixedDelta = 0;
    int fps = 0;
    uint32_t frameStart = 0;
    uint32_t fpsStart = 0;
    uint32_t elapsed = 0;
    int frameCounter = 0;
    bool framePacing = false;
    uint32_t pacingDelay = 0;
    int loopDepth = 0;
    bool returnToFullscreen = false;
    float returnDeadline = -1;
    engPacingState* pacingState = nullptr;
    // Set by the quit message: every running frame loop ends, not only the
    // innermost one, so that closing the window always ends the program.
    bool quitReceived = false;

private:
    // The shared messages of HandleCommonMessage; true when msg is one.
    bool AnswerCommonMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& answer);
    bool RunFrame();
    void LeaveLoop();
    bool FindNext(bool folders);
    const char* EnumNext(const char* wildcard, bool folders);
    const void* SoundData(const char* filename, uint32_t size, void*& loaded, uint32_t& length);
};
