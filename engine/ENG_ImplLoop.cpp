// The frame loop, its timing, and the engine's own start-up and shutdown.
#include "engine/ENG_Impl.h"

#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Time.h"
#include "platform/win32/Win32Window.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Runs the frame loop and brings the engine up and down around it. System_Initiate has to succeed
// first, because System_Start refuses to run without a window; System_Shutdown releases what the
// start-up took. Each pass of the loop takes messages, waits until the frame is due and hands over
// to RunFrame, which moves the clock, calls the application's functions and works out the next
// pacing delay. The loop measures elapsed from frameStart, and the window procedure changes active
// while messages are dispatched.
const float kMaxDelta = 0.2f;    // seconds; a longer frame is a stall
const float kStallDelta = 0.01f; // what a stall counts as without a fixed frame time

} // namespace

float ENG_Impl::Timer_GetTime()
{
    return time;
}

float ENG_Impl::Timer_GetDelta()
{
    return delta;
}

int ENG_Impl::Timer_GetFPS()
{
    return fps;
}

bool ENG_Impl::System_Start()
{
    if (!window)
    {
        PostError("System_Start: System_Initiate wasn't called");
        return false;
    }
    if (!frameFunc)
    {
        PostError("System_Start: No frame function defined");
        return false;
    }

    // Counts nested loops, since a frame function may itself call System_Start.
    ++loopDepth;
    active = true;
    for (;;)
    {
        // With a parent window no messages are taken here, and the loop ends after one frame, so
        // the host has to call System_Start again for the next.
        if (!parentWindow)
        {
            MSG msg;
            // quitReceived is tested before each peek, so nothing more is taken from the queue
            // once WM_QUIT has arrived.
            while (!quitReceived && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                if (msg.message == WM_QUIT)
                    quitReceived = true;
                else
                    DispatchMessageA(&msg);
            }
            if (quitReceived)
                break;
        }

        UpdateMouseOver();

        // A suspended engine still handles messages, which is how it learns that it is active
        // again. frameStart stays put meanwhile, so the first frame afterwards looks very long and
        // RunFrame cuts it down.
        if (!active && !dontSuspend)
        {
            Sleep(1);
            continue;
        }

        // Spins until at least one millisecond has passed, so a frame never gets a delta of zero.
        do
            elapsed = timeGetTime() - frameStart;
        while (elapsed < 1);

        // With fixedDelta 16 and no pacing delay, the loop sleeps while elapsed is below 13 and
        // spins through the last 3 ms, because Sleep(1) may overrun. Without a fixed delta it
        // doesn't sleep here.
        if (elapsed >= fixedDelta + pacingDelay)
        {
            if (RunFrame())
                break;
            if (parentWindow)
                break;
            // Events left over from this frame are dropped only after the frame function had its
            // chance to read them.
            ClearQueue();
        }
        else if (fixedDelta && elapsed + 3 < fixedDelta)
            Sleep(1);

        // The deadline is in engine time, the sum of the deltas, not in clock time; zero or less
        // means no return is pending.
        if (returnDeadline > 0 && Timer_GetTime() >= returnDeadline)
        {
            ToggleFullscreen();
            returnDeadline = -1;
        }
    }
    LeaveLoop();
    return true;
}

// One frame: delta, time, frame rate, the frame and render functions and the
// pacing. True when the loop must end.
bool ENG_Impl::RunFrame()
{
    delta = static_cast<float>(elapsed) / 1000.0f;
    // A frame of 350 ms counts as 0.02 s with a fixedDelta of 20 and as 0.01 s without one, so
    // application time doesn't leap after a stall.
    if (delta > kMaxDelta)
        delta = fixedDelta ? static_cast<float>(fixedDelta) / 1000.0f : kStallDelta;
    time += delta;

    const uint32_t now = timeGetTime();
    // Taken before the application's functions run, so their own duration counts towards the next
    // frame's elapsed time.
    frameStart = now;
    // fps is refreshed about once a second, and the power status is polled at the same slow pace.
    if (now - fpsStart > 1000)
    {
        fps = frameCounter;
        frameCounter = 0;
        fpsStart = now;
        UpdatePowerStatus();
    }
    else
        ++frameCounter;

    // A frame function that returns true ends the loop before anything is rendered.
    if (frameFunc && frameFunc())
        return true;
    // A quit taken by a nested loop inside the frame ends this loop too.
    if (quitReceived)
        return true;
    if (renderFunc)
        renderFunc();

    if (framePacing)
    {
        if (!pacingState)
            pacingState = new engPacingState;
        // Measures the work of this frame alone, without the wait before it.
        pacingDelay = DoFramePacing(timeGetTime() - frameStart, pacingState, fixedDelta);
    }
    return false;
}

void ENG_Impl::LeaveLoop()
{
    ClearQueue();
    // Only the outermost loop clears quitReceived; an inner loop leaves it set so that the loops
    // around it end as well.
    if (--loopDepth <= 0)
    {
        loopDepth = 0;
        active = false;
        quitReceived = false;
    }
}

// Keeps a moving average of the frame's work and returns the milliseconds to wait beyond the fixed
// frame time.
uint32_t ENG_Impl::DoFramePacing(uint32_t measured, engPacingState* record, uint32_t fixed)
{
    const float d = static_cast<float>(measured);
    float a = record->average;
    // The weight depends on the direction of the change. From an average of 20, a 30 ms frame is
    // followed quickly (0.4, giving 24), an 18 ms one hardly at all (0.001, giving 19.998) and a
    // 10 ms one moderately (0.05, giving 19.5). This keeps the pace from flickering between two
    // rates.
    float k = 0.05f;
    if (a * 1.1f < d && a > 15)
        k = 0.4f;
    else if (a > d && a * 0.75f < d)
        k = 0.001f;
    a = a + (d - a) * k;
    record->average = a;

    int g = 0;
    if (a != 0)
    {
        // An average of 300 leaves a remainder of 100, and 300 / 0.9 gives 333, a third of a
        // second.
        g = static_cast<int>(a);
        // Rounds the frame time up to a whole share of a second; frames of a
        // second or more have no share to round to.
        if (g > 0 && g < 1000)
            g = static_cast<int>(static_cast<float>(g) / (1.0f - static_cast<float>(1000 % g) / 1000.0f));
    }
    // Only the excess is returned, since the loop adds fixedDelta itself: 40 against a fixed 16
    // gives 24, and a result within the fixed time gives 0.
    return g > static_cast<int>(fixed) ? static_cast<uint32_t>(g - static_cast<int>(fixed)) : 0;
}

// Returns three lines in a fixed order, date, system, memory; System_Initiate picks them by index.
std::vector<std::string> ENG_Impl::SystemLines()
{
    char line[128];
    std::vector<std::string> lines;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::snprintf(line, sizeof line, "Date: %02d.%02d.%d, %02d:%02d:%02d", now.wDay, now.wMonth, now.wYear,
                  now.wHour, now.wMinute, now.wSecond);
    lines.push_back(line);
    OSVERSIONINFOA os = {};
    // GetVersionExA fails unless the structure's size is filled in first.
    os.dwOSVersionInfoSize = sizeof os;
    GetVersionExA(&os);
    std::snprintf(line, sizeof line, "OS: Windows %ld.%ld.%ld", static_cast<long>(os.dwMajorVersion),
                  static_cast<long>(os.dwMinorVersion), static_cast<long>(os.dwBuildNumber));
    lines.push_back(line);
    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);
    std::snprintf(line, sizeof line, "Memory: %ldK total, %ldK free",
                  static_cast<long>(memory.dwTotalPhys / 1024), static_cast<long>(memory.dwAvailPhys / 1024));
    lines.push_back(line);
    return lines;
}

bool ENG_Impl::System_Initiate()
{
    // The engine's own banner: its name and version, then the machine, with
    // the application's file between the date and the system.
    const std::vector<std::string> system = SystemLines();
    LogInfo("ENG Started..");
    // Both numbers print in hexadecimal, so 0x80 appears as 80 and the version reads 1.80.
    LogInfo("ENG version: %X.%X", 1, 0x80);
    LogInfo("%s\n", system[0].c_str());
    char exe[4096];
    const DWORD exeLength = GetModuleFileNameA(nullptr, exe, sizeof exe);
    LogInfo("Application: %s", exeLength ? exe : "");
    LogInfo("%s", system[1].c_str());
    LogInfo("%s\n", system[2].c_str());
    const StartFailure failure =
        StartWindow(instance, &ENG_Impl::WindowProc, title, StartSteps::WindowAndDevice);
    // A device failure has no text in StartFailureText, so it is returned without a message from
    // here.
    if (failure == StartFailure::WindowClass || failure == StartFailure::Window)
        PostError(StartFailureText(failure));
    if (failure != StartFailure::None)
        return false;
    SoundInit();
    return true;
}

bool ENG_Impl::OpenWindow()
{
    const StartFailure failure = StartWindow(instance, &ENG_Impl::WindowProc, title, StartSteps::Window);
    if (failure != StartFailure::None)
        PostError(StartFailureText(failure));
    return failure == StartFailure::None;
}

// Registers the class, computes the geometry and creates the window, in that order, because each
// step uses the one before. The window member is set only once creation has succeeded. Stopping at
// StartSteps::Window leaves the device out.
ENG_Impl::StartFailure ENG_Impl::StartWindow(HMODULE module, WNDPROC procedure,
                                             const std::string& windowTitle, StartSteps steps)
{
    if (!RegisterWindowClass(module, procedure))
        return StartFailure::WindowClass;
    ComputeWindowGeometry();
    HWND hwnd = CreateEngineWindow(module, windowTitle);
    if (!hwnd)
    {
        // A later start-up must be able to register the class again.
        UnregisterWindowClass(module);
        return StartFailure::Window;
    }
    PaintBlack(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    window = hwnd;

    StartTimingAndPower();
    InputInit();
    if (steps == StartSteps::Window)
    {
        frameStart = fpsStart = timeGetTime();
        return StartFailure::None;
    }
    if (!GfxInit())
    {
        // The window, timer period and power module already exist by now, so the full shutdown
        // takes them back.
        System_Shutdown();
        return StartFailure::Device;
    }
    PaintBlack(window);
    // Reset after GfxInit, so the time spent creating the device isn't charged to the first frame.
    ResetClock();
    return StartFailure::None;
}

const char* ENG_Impl::StartFailureText(StartFailure failure)
{
    switch (failure)
    {
    case StartFailure::WindowClass:
        return "Can't register window class";
    case StartFailure::Window:
        return "Can't create window";
    default:
        return "";
    }
}

void ENG_Impl::StartTimingAndPower()
{
    // Asks for one-millisecond timer resolution, which the loop's Sleep(1) and timeGetTime rely
    // on; timeEndPeriod in System_Shutdown must match it.
    timeBeginPeriod(1);
    Random_Seed(0);
    kernel32Module = LoadLibraryA("kernel32.dll");
    // If the function can't be found the pointer stays null, and UpdatePowerStatus reports the
    // status as unsupported.
    getPowerStatusProc = kernel32Module ? reinterpret_cast<GetSystemPowerStatusProc>(
                                              GetProcAddress(kernel32Module, "GetSystemPowerStatus"))
                                        : nullptr;
    UpdatePowerStatus();
}

void ENG_Impl::ResetClock()
{
    time = 0;
    frameStart = fpsStart = timeGetTime();
    frameCounter = 0;
    elapsed = 0;
    fps = 0;
    loopDepth = 0;
}

void ENG_Impl::System_Shutdown()
{
    LogInfo("\nFinishing..");
    timeEndPeriod(1);
    if (findHandle != INVALID_HANDLE_VALUE)
    {
        FindClose(findHandle);
        findHandle = INVALID_HANDLE_VALUE;
    }
    ClearQueue();
    SoundDone();
    // The device goes before the window it was created on, and the window before its class, since
    // Windows won't unregister a class that still has windows.
    GfxDone();
    if (kernel32Module)
    {
        FreeLibrary(kernel32Module);
        kernel32Module = nullptr;
        // Cleared together with the module, so no later call goes through a pointer into it.
        getPowerStatusProc = nullptr;
    }
    if (window)
    {
        DestroyWindow(window);
        window = nullptr;
    }
    UnregisterWindowClass(instance);
    LogInfo("The End.");
}
