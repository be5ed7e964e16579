// The engine singleton, its construction, errors and states.
#include "engine/ENG_Impl.h"

#include "foundation/Log.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Window.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace
{

// The folder of the executable, keeping its trailing separator.
std::string ExecutableFolder()
{
    // GetModuleFileNameA returns the number of characters written, or 0 on failure. Building the
    // string from that count makes a failure an empty folder instead of reading an unfilled
    // buffer.
    char path[4096];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    const size_t cut = s.find_last_of("/\\");
    // For "C:\games\app.exe" the last separator is at index 8, so the first 9 characters,
    // "C:\games\", are kept. A file name can then be appended directly.
    return cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
}

} // namespace

namespace
{

// Borrowed from whoever set it and not deleted here.
ENG* g_standIn = nullptr;

} // namespace

ENG* engCreate()
{
    if (!EngineContext::engineInstance)
        EngineContext::engineInstance = new (std::nothrow) ENG_Impl();
    ++EngineContext::engineRefCount;
    if (g_standIn && EngineContext::engineInstance)
        return g_standIn;
    return EngineContext::engineInstance;
}

// Affects only later calls of engCreate: pointers already handed out and the reference count stay
// as they are.
void engSetStandIn(ENG* standIn)
{
    g_standIn = standIn;
}

// The count lives in EngineContext, not in the object. With two references held, the first call
// takes it from 2 to 1 and returns; the second reaches 0 and tears the engine down.
void ENG_Impl::Release()
{
    // An engine object constructed directly, with no reference counted, is therefore not deleted
    // here.
    if (EngineContext::engineRefCount <= 0)
        return;
    if (--EngineContext::engineRefCount > 0)
        return;
    // Shutdown has to run while the object is still whole, since the destructor does not close the
    // window.
    if (window)
        System_Shutdown();
    Resource_RemoveAllPacks();
    // Cleared before the delete, so that the next engCreate builds a new engine instead of handing
    // out a dead pointer. The comparison leaves the singleton alone when this object is a
    // different one.
    if (EngineContext::engineInstance == this)
        EngineContext::engineInstance = nullptr;
    delete this;
}

// Gathers what the host provides and prepares the graphics records. No window is open yet, so many
// states set at this stage are simply recorded for start-up.
ENG_Impl::ENG_Impl()
{
    instance = GetModuleHandleA(nullptr);
    appPath = ExecutableFolder();
    cursor = LoadCursorA(nullptr, IDC_ARROW);
    // The field has no initialiser in the class, so it is zeroed here.
    findData = WIN32_FIND_DATAA{};
    GfxConstruct();
}

ENG_Impl::~ENG_Impl()
{
    // May still be null, which delete accepts.
    delete pacingState;
    pacingState = nullptr;
    GfxDestruct();
}

// Logs the text and keeps it for System_GetErrorMessage. Null counts as an empty message.
void ENG_Impl::PostError(const char* text)
{
    const char* t = text ? text : "";
    // Passed as an argument, not as the format, so that a percent sign in the message is not read
    // as a conversion.
    System_Log("%s", t);
    errorText = t;
}

const char* ENG_Impl::System_GetErrorMessage()
{
    return errorText.c_str();
}

// Differs from LogInfo only in the level, 1 here and 2 there. Both collect their arguments into a
// va_list because variadic arguments cannot be forwarded directly.
void ENG_Impl::System_Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLogLine(1, format, args);
    va_end(args);
}

void ENG_Impl::LogInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLogLine(2, format, args);
    va_end(args);
}

// Formats in two passes, one to measure and one to write, so a line has no fixed length limit. A
// null format writes nothing at all.
void ENG_Impl::WriteLogLine(int level, const char* format, va_list args)
{
    if (!format)
        return;
    // The measuring pass uses up the list it is given, so it works on a copy and leaves args
    // intact for the second pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // The length excludes the terminator, which is why the second pass is given size + 1. A
    // formatting error returns a negative length and yields an empty line.
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(&line[0], line.size() + 1, format, args);
    // The engine's own log file is off in this program: its lines (failures,
    // ill-formed fonts, missing resources) go to the program's log as well,
    // one program line with its level for each line of the text. The empty
    // lines the engine's own file keeps around some of them are left out.
    for (size_t start = 0; start < line.size();)
    {
        // For "a\n\nb" the pieces start at 0, 2 and 3: "a" is logged, the empty piece at 2 is
        // skipped, and "b" runs to the end of the text. The start then becomes 5, past the size of
        // 4, and the loop ends.
        size_t end = line.find('\n', start);
        if (end == std::string::npos)
            end = line.size();
        if (end > start)
            LOG(level) << line.substr(start, end - start);
        start = end + 1;
    }
    if (logFile.empty())
        return;
    // Opened for appending and closed again on each call, so earlier lines stay and no file handle
    // is held between calls.
    FILE* f = std::fopen(logFile.c_str(), "a");
    if (!f)
        return;
    // Written whole, with its empty lines, unlike the program's log above.
    std::fputs(line.c_str(), f);
    std::fputs("\n", f);
    std::fclose(f);
}

void ENG_Impl::System_SetCursor(HCURSOR c)
{
    // Only records the handle; the cursor on screen is not changed by this call.
    cursor = c;
}

void ENG_Impl::System_SetStateBool(engBoolState state, bool value)
{
    switch (state)
    {
    case ENG_WINDOWED:
        // Not while a scene is open, and a child window stays windowed.
        if (vertices || parentWindow)
            return;
        GfxSetWindowed(value);
        break;
    case ENG_ZBUFFER:
        // The depth buffer choice is fixed for as long as the device exists.
        if (!device)
            zBuffer = value;
        break;
    case ENG_TEXTUREFILTER:
        textureFilter = value;
        if (device)
            GfxSamplerStatesChanged();
        break;
    case ENG_USESOUND:
        // Stops a repeated value from starting sound that is already running, or ending it twice.
        if (useSound == value)
            return;
        useSound = value;
        if (window)
        {
            if (value)
                SoundInit();
            else
                SoundDone();
        }
        break;
    case ENG_DONTSUSPEND:
        dontSuspend = value;
        break;
    case ENG_HIDEMOUSE:
        hideMouse = value;
        break;
    case ENG_TEXTURECLAMP:
        // An unchanged value returns early and spares the device a needless update of its sampler
        // states.
        if (textureClamp == value)
            return;
        textureClamp = value;
        if (device)
            GfxSamplerStatesChanged();
        break;
    case ENG_FRAMEPACING:
        framePacing = value;
        // Drops the delay left by earlier pacing, so that none lingers after it is switched off.
        if (!value)
            pacingDelay = 0;
        break;
    default: // 7 and unknown ids
        break;
    }
}

void ENG_Impl::System_SetStateFunc(engFuncState state, engCallback value)
{
    switch (state)
    {
    case ENG_FRAMEFUNC:
        frameFunc = value;
        break;
    case ENG_RENDERFUNC:
        renderFunc = value;
        break;
    case ENG_FOCUSLOSTFUNC:
        focusLostFunc = value;
        break;
    case ENG_FOCUSGAINFUNC:
        focusGainFunc = value;
        break;
    case ENG_GFXRESTOREFUNC:
        gfxRestoreFunc = value;
        break;
    case ENG_EXITFUNC:
        exitFunc = value;
        break;
    case ENG_MODECHANGEDFUNC:
        modeChangedFunc = value;
        break;
    case ENG_MODECHANGINGFUNC:
        modeChangingFunc = value;
        break;
    default:
        break;
    }
}

void ENG_Impl::System_SetStateHwnd(engHwndState state, HWND value)
{
    // The parent decides whether the window is created as a child, so it cannot change once the
    // window exists.
    if (state == ENG_HWNDPARENT && !window)
        parentWindow = value;
}

void ENG_Impl::System_SetStateInt(engIntState state, int value)
{
    switch (state)
    {
    case ENG_SCREENWIDTH:
        // Size and depth stay locked with a device present, so the fields keep describing what it
        // was set up with.
        if (!device)
            screenWidth = value;
        break;
    case ENG_SCREENHEIGHT:
        if (!device)
            screenHeight = value;
        break;
    case ENG_SCREENBPP:
        if (!device)
            screenBpp = value;
        break;
    case ENG_SAMPLERATE:
        if (!soundModule)
            sampleRate = value;
        break;
    case ENG_FXVOLUME:
        fxVolume = value;
        // Stored without a range check here, then applied straight away.
        SoundApplyVolumes();
        break;
    case ENG_MUSVOLUME:
        musicVolume = value;
        SoundApplyVolumes();
        break;
    case ENG_STREAMVOLUME:
        streamVolume = value;
        SoundApplyVolumes();
        break;
    case ENG_FPS:
        if (vertices)
            return;
        // Only a change between negative and non-negative needs the graphics code: -1 to 60 calls
        // it, 60 to 0 does not. It runs before the field is overwritten and receives both values.
        if (device && ((value < 0) != (fpsSetting < 0)))
            GfxFpsChanging(fpsSetting, value);
        fpsSetting = value;
        // Whole milliseconds per frame, rounded down: 60 gives 16 and 30 gives 33. The test also
        // keeps 0 from being used as a divisor.
        fixedDelta = value > 0 ? static_cast<uint32_t>(1000 / value) : 0;
        break;
    default: // 25 is read only
        break;
    }
}

void ENG_Impl::System_SetStateString(engStringState state, const char* value)
{
    switch (state)
    {
    case ENG_ICON:
        iconName = value;
        // The icon belongs to the window class, so this changes it for all windows of that class.
        if (window)
            SetClassLongPtrA(window, GCL_HICON, reinterpret_cast<LONG_PTR>(LoadIconA(instance, value)));
        break;
    case ENG_TITLE:
        title = value ? value : "";
        if (window)
            SetWindowTextA(window, title.c_str());
        break;
    case ENG_INIFILE:
        iniFile = value ? Resource_MakePath(value) : "";
        break;
    case ENG_LOGFILE:
    {
        // Cleared first, so that null or a file that cannot be opened leaves file logging off
        // instead of continuing in the old file.
        logFile.clear();
        if (!value)
            break;
        const std::string path = Resource_MakePath(value);
        // Opening for writing empties an earlier log and proves the path usable before it is
        // adopted; WriteLogLine later appends to it.
        if (FILE* f = std::fopen(path.c_str(), "w"))
        {
            std::fclose(f);
            logFile = path;
        }
        break;
    }
    case ENG_APPPATH:
        if (value)
            appPath = value;
        break;
    default:
        break;
    }
}

bool ENG_Impl::System_GetStateBool(engBoolState state)
{
    switch (state)
    {
    case ENG_WINDOWED:
        return windowed;
    case ENG_ZBUFFER:
        return zBuffer;
    case ENG_TEXTUREFILTER:
        return textureFilter;
    case ENG_USESOUND:
        return useSound;
    case ENG_DONTSUSPEND:
        return dontSuspend;
    case ENG_HIDEMOUSE:
        return hideMouse;
    case ENG_TEXTURECLAMP:
        return textureClamp;
    default: // 7 and 52 read false
        return false;
    }
}

engCallback ENG_Impl::System_GetStateFunc(engFuncState state)
{
    switch (state)
    {
    case ENG_FRAMEFUNC:
        return frameFunc;
    case ENG_RENDERFUNC:
        return renderFunc;
    case ENG_FOCUSLOSTFUNC:
        return focusLostFunc;
    case ENG_FOCUSGAINFUNC:
        return focusGainFunc;
    case ENG_EXITFUNC:
        return exitFunc;
    default: // 12, 14 and 53 read null
        return nullptr;
    }
}

HWND ENG_Impl::System_GetStateHwnd(engHwndState state)
{
    // Null until the engine's window has been created.
    if (state == ENG_HWND)
        return window;
    if (state == ENG_HWNDPARENT)
        return parentWindow;
    return nullptr;
}

int ENG_Impl::System_GetStateInt(engIntState state)
{
    switch (state)
    {
    case ENG_SCREENWIDTH:
        return screenWidth;
    case ENG_SCREENHEIGHT:
        return screenHeight;
    case ENG_SCREENBPP:
        return screenBpp;
    case ENG_SAMPLERATE:
        return sampleRate;
    case ENG_FXVOLUME:
        return fxVolume;
    case ENG_MUSVOLUME:
        return musicVolume;
    case ENG_STREAMVOLUME:
        return streamVolume;
    case ENG_FPS:
        return fpsSetting;
    case ENG_POWERSTATUS:
        // The last stored status; the system is not queried here.
        return powerStatus;
    default:
        return 0;
    }
}

// The title is returned even when empty, whereas the empty file and path settings become null to
// mean "not set".
const char* ENG_Impl::System_GetStateString(engStringState state)
{
    switch (state)
    {
    case ENG_ICON:
        // May be a resource number in pointer form, so callers must not read it as text without
        // checking.
        return iconName;
    case ENG_TITLE:
        return title.c_str();
    case ENG_INIFILE:
        return iniFile.empty() ? nullptr : iniFile.c_str();
    case ENG_LOGFILE:
        return logFile.empty() ? nullptr : logFile.c_str();
    case ENG_APPPATH:
        return appPath.empty() ? nullptr : appPath.c_str();
    default:
        return nullptr;
    }
}
