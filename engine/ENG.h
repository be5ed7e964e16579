/*
 * Declares the abstract engine through which other modules reach the window, files, settings,
 * timing, sound, input and drawing. A caller takes a counted reference from engCreate, configures
 * the engine through the state setters, uses it, and gives the reference back with Release. State
 * ids are split into enums by the type of their value, but share one number range without overlap.
 * Several states are accepted only at certain moments, for example the screen size only while no
 * device exists, so they have to be set before start-up.
 */
#pragma once
// The engine core's interface. The order of the operations is fixed: it is the
// order of the virtual table, which other modules rely on.
#include "engine/EngineTypes.h"
#include "foundation/EngineContext.h"
#include "platform/win32/Win32Types.h"

// Engine states, addressed by id through the typed setter and getter pairs.
enum engBoolState
{
    // A change is dropped silently while a scene is open or a parent window is set; reading the
    // state back shows whether it took.
    ENG_WINDOWED = 1,
    // Can be changed only while no device exists.
    ENG_ZBUFFER = 2,
    ENG_TEXTUREFILTER = 3,
    // With the window open, a change starts or stops sound at once; before that it is only
    // recorded.
    ENG_USESOUND = 4,
    ENG_DONTSUSPEND = 5,
    ENG_HIDEMOUSE = 6,
    // Id 7 has no name: accepted and ignored.
    ENG_TEXTURECLAMP = 51,
    // Can be set but not read back: System_GetStateBool answers false for it whatever was set.
    ENG_FRAMEPACING = 52,
};

// One callback is kept per id, and setting it again replaces the earlier one. The restore,
// mode-changed and mode-changing callbacks read back as null, so a caller cannot save and
// reinstate those three through the getter.
enum engFuncState
{
    ENG_FRAMEFUNC = 8,
    ENG_RENDERFUNC = 9,
    ENG_FOCUSLOSTFUNC = 10,
    ENG_FOCUSGAINFUNC = 11,
    ENG_GFXRESTOREFUNC = 12,
    ENG_EXITFUNC = 13,
    ENG_MODECHANGEDFUNC = 14,
    ENG_MODECHANGINGFUNC = 53,
};

// ENG_HWND is for reading; setting it does nothing. ENG_HWNDPARENT is accepted only until the
// engine's window exists.
enum engHwndState
{
    ENG_HWND = 15,
    ENG_HWNDPARENT = 16,
};

enum engIntState
{
    // Width, height and colour depth are ignored by the setter once a device exists.
    ENG_SCREENWIDTH = 17,
    ENG_SCREENHEIGHT = 18,
    ENG_SCREENBPP = 19,
    // Accepted only while the sound module is not loaded.
    ENG_SAMPLERATE = 20,
    // The three volumes default to 100 and, when set, are passed on to the sound code in the same
    // call.
    ENG_FXVOLUME = 21,
    ENG_MUSVOLUME = 22,
    ENG_STREAMVOLUME = 23,
    // Ignored while a scene is open, like ENG_WINDOWED.
    ENG_FPS = 24,
    // Read only: the setter has no case for it.
    ENG_POWERSTATUS = 25,
};

// When empty, the ini file, log file and application path read as null, while an empty title reads
// as an empty string. Title and path results point into the engine's own strings, so copy them
// before setting the same state again.
enum engStringState
{
    // The pointer itself is kept, not a copy of the text, so the name must outlive its use. It may
    // also be a resource number cast to a pointer.
    ENG_ICON = 26,
    ENG_TITLE = 27,
    ENG_INIFILE = 28,
    // Setting a name empties or creates that file at once. Null turns the file log off, and a file
    // that cannot be opened leaves the state reading null.
    ENG_LOGFILE = 29,
    // Null is ignored here and keeps the present path, whereas for the ini and log file null
    // clears the setting.
    ENG_APPPATH = 30,
};

// ENG_FPS values with a meaning of their own (above 0: a fixed frame rate).
const int ENG_FPS_VSYNC = -1;
// Both 0 and the negative setting leave the fixed frame step at 0; they differ in the device work
// done when the setting changes sign.
const int ENG_FPS_UNLIMITED = 0;

// ENG_POWERSTATUS values besides a battery percentage.
const int ENG_PWR_AC = -1;
// Also the value reported before the power status has first been updated.
const int ENG_PWR_UNSUPPORTED = -2;

// Default arguments are chosen by the static type of the pointer, not by the object. ENG_Impl
// repeats the defaults given here, so change them in both classes together or the same call will
// behave differently through each.
class ENG
{
public:
    // Gives back one reference. The last one shuts the engine down if its window is still open,
    // detaches the packs and deletes the object, so the pointer must not be used afterwards.
    virtual void Release() = 0;

    virtual bool System_Initiate() = 0;
    virtual void System_Shutdown() = 0;
    virtual bool System_Start() = 0;
    // Points into the engine's own string, which the next posted error replaces.
    virtual const char* System_GetErrorMessage() = 0;
    // The format follows printf, so text from elsewhere should be passed as an argument to "%s".
    // No trailing newline is needed, as one is added in the log file.
    virtual void System_Log(const char* format, ...) = 0;
    virtual bool System_Launch(const char* url) = 0;
    virtual void System_Snapshot(const char* filename = nullptr) = 0;

    // The setters return nothing, and a value refused because of its timing is dropped without an
    // error.
    virtual void System_SetStateBool(engBoolState state, bool value) = 0;
    virtual void System_SetStateFunc(engFuncState state, engCallback value) = 0;
    virtual void System_SetStateHwnd(engHwndState state, HWND value) = 0;
    virtual void System_SetStateInt(engIntState state, int value) = 0;
    virtual void System_SetStateString(engStringState state, const char* value) = 0;
    virtual bool System_GetStateBool(engBoolState state) = 0;
    virtual engCallback System_GetStateFunc(engFuncState state) = 0;
    virtual HWND System_GetStateHwnd(engHwndState state) = 0;
    virtual int System_GetStateInt(engIntState state) = 0;
    virtual const char* System_GetStateString(engStringState state) = 0;

    virtual void* Resource_Load(const char* filename, uint32_t* size = nullptr) = 0;
    virtual void Resource_Free(void* res) = 0;
    virtual bool Resource_AttachPack(const char* filename, const char* password = nullptr) = 0;
    virtual void Resource_RemovePack(const char* filename) = 0;
    virtual void Resource_RemoveAllPacks() = 0;
    virtual const char* Resource_MakePath(const char* filename = nullptr) = 0;
    virtual const char* Resource_EnumFiles(const char* wildcard = nullptr) = 0;
    virtual const char* Resource_EnumFolders(const char* wildcard = nullptr) = 0;

    virtual void Ini_SetInt(const char* section, const char* name, int value) = 0;
    virtual int Ini_GetInt(const char* section, const char* name, int defaultValue) = 0;
    virtual void Ini_SetFloat(const char* section, const char* name, float value) = 0;
    virtual float Ini_GetFloat(const char* section, const char* name, float defaultValue) = 0;
    virtual void Ini_SetString(const char* section, const char* name, const char* value) = 0;
    virtual const char* Ini_GetString(const char* section, const char* name, const char* defaultValue) = 0;

    virtual void Random_Seed(int seed = 0) = 0;
    virtual int Random_Int(int min, int max) = 0;
    virtual float Random_Float(float min, float max) = 0;

    virtual float Timer_GetTime() = 0;
    virtual float Timer_GetDelta() = 0;
    virtual int Timer_GetFPS() = 0;

    virtual engEffect Effect_Load(const char* filename, uint32_t size = 0) = 0;
    virtual void Effect_Free(engEffect effect) = 0;
    virtual engChannel Effect_Play(engEffect effect) = 0;
    virtual engChannel Effect_PlayEx(engEffect effect, int volume = 100, int pan = 0, float pitch = 1.0f,
                                     bool loop = false) = 0;
    virtual engMusic Music_Load(const char* filename, uint32_t size = 0) = 0;
    virtual void Music_Free(engMusic music) = 0;
    virtual engChannel Music_Play(engMusic music, bool loop, int order = -1, int row = -1) = 0;
    virtual void Music_SetAmplification(engMusic music, int amplification) = 0;
    virtual int Music_GetAmplification(engMusic music) = 0;
    virtual int Music_GetLength(engMusic music) = 0;
    virtual void Music_SetPos(engMusic music, int order, int row) = 0;
    virtual bool Music_GetPos(engMusic music, int* order, int* row) = 0;
    virtual void Music_SetInstrVolume(engMusic music, int instrument, int volume) = 0;
    virtual int Music_GetInstrVolume(engMusic music, int instrument) = 0;
    virtual void Music_SetChannelVolume(engMusic music, int channel, int volume) = 0;
    virtual int Music_GetChannelVolume(engMusic music, int channel) = 0;
    virtual engStream Stream_Load(const char* filename, uint32_t size = 0) = 0;
    virtual void Stream_Free(engStream stream) = 0;
    virtual engChannel Stream_Play(engStream stream, bool loop, int volume = 100) = 0;
    virtual void Channel_SetPanning(engChannel channel, int pan) = 0;
    virtual void Channel_SetVolume(engChannel channel, int volume) = 0;
    virtual void Channel_SetPitch(engChannel channel, float pitch) = 0;
    virtual void Channel_Pause(engChannel channel) = 0;
    virtual void Channel_Resume(engChannel channel) = 0;
    virtual void Channel_Stop(engChannel channel) = 0;
    virtual void Channel_PauseAll() = 0;
    virtual void Channel_ResumeAll() = 0;
    virtual void Channel_StopAll() = 0;
    virtual bool Channel_IsPlaying(engChannel channel) = 0;
    virtual float Channel_GetLength(engChannel channel) = 0;
    virtual float Channel_GetPos(engChannel channel) = 0;
    virtual void Channel_SetPos(engChannel channel, float seconds) = 0;
    virtual void Channel_SlideTo(engChannel channel, float time, int volume, int pan = -101,
                                 float pitch = -1) = 0;
    virtual bool Channel_IsSliding(engChannel channel) = 0;

    virtual void Input_GetMousePos(float* x, float* y) = 0;
    virtual void Input_SetMousePos(float x, float y) = 0;
    virtual int Input_GetMouseWheel() = 0;
    virtual bool Input_IsMouseOver() = 0;
    virtual bool Input_KeyDown(int key) = 0;
    virtual bool Input_KeyUp(int key) = 0;
    virtual bool Input_GetKeyState(int key) = 0;
    virtual const char* Input_GetKeyName(int key) = 0;
    virtual int Input_GetKey() = 0;
    virtual int Input_GetChar() = 0;
    virtual bool Input_GetEvent(engInputEvent* event) = 0;

    virtual void System_SetCursor(HCURSOR cursor) = 0;

    // Make changes to ENG_WINDOWED and ENG_FPS outside a scene, as their setters do nothing while
    // one is open.
    virtual bool Gfx_BeginScene(engTarget target = nullptr) = 0;
    virtual void Gfx_EndScene() = 0;
    virtual void Gfx_Clear(uint32_t colour) = 0;
    virtual void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t colour = 0xFFFFFFFF,
                                float z = 0.5f) = 0;
    virtual void Gfx_RenderTriple(const engTriple* triple) = 0;
    virtual void Gfx_RenderQuad(const engQuad* quad) = 0;
    virtual void Gfx_RenderMaskedQuad(const engQuad* quad) = 0;
    virtual engVertex* Gfx_StartBatch(int primType, engTexture texture, engTexture mask, int blend,
                                      int* maxPrim) = 0;
    virtual void Gfx_FinishBatch(int primCount) = 0;
    virtual void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) = 0;
    virtual void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rotation = 0,
                                  float hscale = 0, float vscale = 0) = 0;

    virtual engTarget Target_Create(int width, int height, bool zbuffer) = 0;
    virtual void Target_Free(engTarget target) = 0;
    virtual engTexture Target_GetTexture(engTarget target) = 0;

    virtual engTexture Texture_Create(int width, int height) = 0;
    virtual engTexture Texture_Load(const char* filename, uint32_t size = 0, bool mipmap = false) = 0;
    virtual void Texture_Free(engTexture texture) = 0;
    virtual int Texture_GetWidth(engTexture texture, bool imageSize = false) = 0;
    virtual int Texture_GetHeight(engTexture texture, bool imageSize = false) = 0;
    virtual uint32_t* Texture_Lock(engTexture texture, bool readOnly = true, int left = 0, int top = 0,
                                   int width = 0, int height = 0) = 0;
    virtual void Texture_Unlock(engTexture texture) = 0;

protected:
    // Deleted only through Release, at the last reference.
    ~ENG() {}
};

// The counted singleton: every call adds a reference, given back with Release.
ENG* engCreate();
// For tests: while a stand-in is set, engCreate hands it out in place of the
// singleton, so that whatever takes an engine reference talks to the stand-in.
// The reference is still counted on the singleton; the stand-in's Release
// gives it back there. Null hands out the singleton again.
void engSetStandIn(ENG* standIn);
