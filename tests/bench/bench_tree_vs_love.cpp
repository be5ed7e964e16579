// The element tree against LÖVE 11.4, one after the other on the same display:
// N sprite elements of one generated 32x32 texture with alpha, at seeded
// random places on 1920x1080 and moved every frame (scenes/morvex/main.lua),
// against the same scene drawn with love.graphics.draw (scenes/love/main.lua);
// then both programs from start to their first frame and exit.
//
// The engine's side runs in a copy of this program laid out as an
// installation ("--host"): the real game application with the scene as its
// main script, its render callback timed. Frame times are the medians of the
// periods between frames, vertical sync off, after a warm-up.
#include "BenchReport.h"

#include "engine/ENG.h"
#include "foundation/EngineContext.h"
#include "framework/ScriptHost.h"
#include "game/MorvexApp.h"
#include "game/ScriptRegistrations.h"

#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Every one of these runs must give a figure, or Compare reports the scene as failed and prints no
// row for it.
const int kRounds = 5;
const int kStartupRounds = 11;

// The counts reach both programs through the environment, and the engine's host also gets the
// warm-up and frame counts as arguments. The target goes to the ratio line alone.
struct Scene
{
    const char* name;
    int sprites;
    int warmup;
    int frames;
    double target;
};

const Scene kScenes[] = {
    {"empty_frame", 0, 60, 600, 0.9},
    {"tree_sprites_2000", 2000, 60, 600, 0.9},
    {"tree_sprites_10000", 10000, 30, 300, 1.0},
};

double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- the engine's side, inside the installation folder ----------------------

std::vector<double> g_periods;
// Zero means that no frame has been seen yet, so the first call of TimedRender records no period.
double g_lastFrame = 0;
int g_framesLeft = 0;
// The application's own render callback, which TimedRender calls in its place.
engCallback g_render = nullptr;

// Time is taken from the start of one callback to the start of the next, so a period spans the
// whole frame, including what the application does outside rendering.
bool TimedRender()
{
    const double now = NowSeconds();
    if (g_lastFrame > 0)
        g_periods.push_back(now - g_lastFrame);
    g_lastFrame = now;
    const bool result = g_render ? g_render() : false;
    // The test is for exactly zero, so the exit is requested once even if a few more frames are
    // rendered afterwards.
    if (--g_framesLeft == 0)
        if (MorvexApp* app = MorvexApp::Current())
            app->PerformExit();
    return result;
}

// The scripts' interface is registered before Init. The callback is replaced after Init, so that
// the one the application installed can be wrapped.
int Host(int warmup, int frames)
{
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    RegisterScriptInterface(host->GetState());
    MorvexApp* app = new MorvexApp;
    if (!app->Init() || !app->IsStarted())
    {
        std::fprintf(stderr, "bench host: the scene did not start\n");
        delete app;
        return 1;
    }
    ENG* eng = EngineContext::appEngine;
    // Without this a frame-rate limit would be measured instead of the cost of the frame.
    eng->System_SetStateInt(ENG_FPS, ENG_FPS_UNLIMITED);
    // The old callback has to be read before it is replaced; the other way round TimedRender would
    // call itself.
    g_render = eng->System_GetStateFunc(ENG_RENDERFUNC);
    eng->System_SetStateFunc(ENG_RENDERFUNC, &TimedRender);
    // One call more than the periods wanted: 60 + 600 + 1 = 661 calls give 660 periods, of which
    // the last 600 are used.
    g_framesLeft = warmup + frames + 1;
    app->Run();
    delete app;
    // An application that closed early has too few periods. The failing exit status makes the
    // parent drop the run, and the subtraction below stays within the vector.
    if (g_periods.size() < static_cast<size_t>(frames))
        return 1;
    std::vector<double> measured(g_periods.end() - frames, g_periods.end());
    // FrameMs in the parent process looks for this exact label. The periods are in seconds, hence
    // the factor.
    std::printf("frame_ms %.4f\n", bench::Median(measured) * 1000.0);
    return 0;
}

// --- the comparison ----------------------------------------------------------

std::string SelfPath()
{
    // readlink adds no terminating zero, so the string is built from the returned length. Failure
    // gives an empty string.
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// "/a/b/c" gives "/a/b". A path without a slash comes back whole, since rfind then returns npos.
std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// Inserting a buffer that yields no characters sets the output's fail bit, so an empty source
// counts as a failure, as a missing one does. Permissions are not carried over.
bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in && out;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A default Run is a failed one, which lets Spawn return early and lets Compare stand in for a
// side that was not run.
struct Run
{
    bool ok = false;
    double seconds = 0;
    std::string out;
};

// Runs argv in `folder` with the extra environment, reading what it prints.
Run Spawn(const std::vector<std::string>& argv, const std::string& folder,
          const std::vector<std::string>& env)
{
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    // The clock starts before the fork, so the time includes creating the process and loading the
    // program.
    const double start = NowSeconds();
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeFds[1], STDOUT_FILENO);
        // What the programs say about the machine's missing sound card is no
        // part of the benchmark's output.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(quiet);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // _exit leaves without flushing the output buffers inherited from the parent, which would
        // otherwise be printed twice.
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        // putenv stores the pointer itself. The strings live until execvp, which copies the
        // environment into the new program.
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // While the parent holds a write end open, the read loop would never see the end of the
    // output.
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    // The output is drained before waiting for the child. A child that filled the pipe would
    // block, and waiting first would then hang both.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // If the fork failed no writer is left, so the loop above ended at once and the failed Run is
    // returned.
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return run;
    run.seconds = NowSeconds() - start;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The 9 skips the label and its space, so "frame_ms 4.2500" gives 4.25. Zero stands for a failed
// run or missing label, and Compare keeps just the positive values.
double FrameMs(const Run& run)
{
    const size_t at = run.out.find("frame_ms ");
    return run.ok && at != std::string::npos ? std::atof(run.out.c_str() + at + 9) : 0;
}

// A white disc on a clear background, its edge blended.
bool WriteSpriteTexture(const std::string& path)
{
    const int size = 32;
    std::vector<unsigned char> rgba(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The distance is measured from the pixel's centre. At x = 0, y = 15 it is about
            // 15.51, so alpha is about 0.49 and is stored as 125; a corner at about 21.9 is
            // clamped to 0.
            const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            const double a = std::clamp(size / 2.0 - d, 0.0, 1.0);
            unsigned char* p = &rgba[(y * size + x) * 4];
            p[0] = 255;
            // The largest value is 128 + 31 * 4 = 252, so green and blue stay within a byte.
            p[1] = static_cast<unsigned char>(128 + x * 4);
            p[2] = static_cast<unsigned char>(128 + y * 4);
            p[3] = static_cast<unsigned char>(a * 255);
        }
    return stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

struct Layout
{
    std::string root, engineFolder, loveFolder, engineHost, engineProgram;
};

bool MakeLayout(Layout* layout, const std::string& scenes)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char name[] = "/tmp/morvex-bench-XXXXXX";
    if (!mkdtemp(name))
        return false;
    layout->root = name;
    layout->engineFolder = layout->root + "/morvex";
    layout->loveFolder = layout->root + "/love";
    const std::string data = layout->engineFolder + "/data";
    // mkdir makes one level at a time, so parents come before their children in the list.
    for (const std::string& f : {layout->engineFolder, data, data + "/scripts", data + "/textures",
                                 layout->loveFolder, layout->root + "/home"})
        mkdir(f.c_str(), 0755);
    WriteFile(layout->engineFolder + "/app.ini",
              "[SYSTEM]\nTitle=Morvex bench\nScreen_width=1920\nScreen_height=1080\nWindowed=0\n");
    WriteFile(layout->engineFolder + "/play.url", "[InternetShortcut]\n");
    const std::string self = SelfPath();
    // The programs find their folder through their own file: copies, not links.
    layout->engineHost = layout->engineFolder + "/bench_host";
    layout->engineProgram = layout->engineFolder + "/morvex";
    // Three steps up drop the file name and two folders: "/b/tests/bench/x" leads to
    // "/b/game/morvex".
    const std::string game = FolderOf(FolderOf(FolderOf(self))) + "/game/morvex";
    // The order matters at the end: the sprite is written into the engine's folder first and then
    // copied to the other side, so both draw the same image.
    const bool ok = CopyFile(self, layout->engineHost) && CopyFile(game, layout->engineProgram) &&
                    CopyFile(scenes + "/morvex/main.lua", data + "/scripts/main.lua") &&
                    CopyFile(scenes + "/love/main.lua", layout->loveFolder + "/main.lua") &&
                    CopyFile(scenes + "/love/conf.lua", layout->loveFolder + "/conf.lua") &&
                    WriteSpriteTexture(data + "/textures/sprite.png") &&
                    CopyFile(data + "/textures/sprite.png", layout->loveFolder + "/sprite.png");
    // CopyFile creates ordinary files, and without the execute permission neither copy could be
    // started.
    chmod(layout->engineHost.c_str(), 0755);
    chmod(layout->engineProgram.c_str(), 0755);
    return ok;
}

// A program that cannot be found ends the child with status 127, so a missing installation is
// handled like a failed probe.
bool LoveWorks(const Layout& layout)
{
    const Run probe = Spawn({"love", "--version"}, layout.root, {});
    return probe.ok && probe.out.find("11.") != std::string::npos;
}

// The skips return 0, so a machine without a display or a usable scene folder does not count as a
// failed benchmark.
int Compare()
{
    if (!std::getenv("DISPLAY"))
    {
        std::printf("bench: tree_vs_love skipped: no X display (run through tools/bench.sh)\n");
        return 0;
    }
    Layout layout;
    if (!MakeLayout(&layout, MORVEX_BENCH_SCENES))
    {
        std::printf("bench: tree_vs_love skipped: could not lay out the scenes in %s\n", layout.root.c_str());
        return 0;
    }
    const bool love = LoveWorks(layout);
    if (!love)
        std::printf("bench: tree_vs_love: LOVE 11 is not installed; the engine's figures alone\n");
    // Both programs get a home inside the temporary folder, so the user's own settings and saved
    // data play no part.
    const std::string home = "HOME=" + layout.root + "/home";
    const std::string xdg = "XDG_DATA_HOME=" + layout.root + "/home";
    // Neither has a sound card: each gets its own library's silent output.
    const std::vector<std::string> common = {home,
                                             xdg,
                                             "MORVEX_HEADLESS=1",
                                             "SDL_VIDEODRIVER=x11",
                                             "SDL_AUDIODRIVER=dummy",
                                             "ALSOFT_DRIVERS=null"};

    bench::PrintTableHeader();
    for (const Scene& scene : kScenes)
    {
        std::vector<std::string> env = common;
        env.push_back("BENCH_MODE=tree");
        env.push_back("BENCH_SPRITES=" + std::to_string(scene.sprites));
        env.push_back("BENCH_WARMUP=" + std::to_string(scene.warmup));
        env.push_back("BENCH_FRAMES=" + std::to_string(scene.frames));
        std::vector<double> engine, baseline;
        for (int r = 0; r < kRounds; ++r)
        {
            // The order alternates, so that neither always runs on a warmer machine.
            for (int side = 0; side < 2; ++side)
            {
                // Round 0 runs the engine first, round 1 the other side first, and so on. Each
                // side still gets one turn per round.
                if ((side == 0) == (r % 2 == 0))
                {
                    const double ms =
                        FrameMs(Spawn({layout.engineHost, "--host", std::to_string(scene.warmup),
                                       std::to_string(scene.frames)},
                                      layout.engineFolder, env));
                    if (ms > 0)
                        engine.push_back(ms);
                }
                else if (love)
                {
                    const double ms = FrameMs(Spawn({"love", layout.loveFolder}, layout.loveFolder, env));
                    if (ms > 0)
                        baseline.push_back(ms);
                }
            }
        }
        const std::string name = scene.name;
        // Scenes stand alone: one lost run drops this scene's row, and the loop goes on with the
        // next.
        if (engine.size() != kRounds || (love && baseline.size() != kRounds))
        {
            std::printf("bench: %s_vs_love failed: %zu of %d engine runs, %zu LOVE runs\n", name.c_str(),
                        engine.size(), kRounds, baseline.size());
            continue;
        }
        bench::PrintTableRow(name + " (frame)", engine, baseline, "ms");
        if (love)
            bench::PrintRatio(name + "_vs_love", engine, baseline, scene.target);
    }

    std::vector<std::string> env = common;
    env.push_back("BENCH_MODE=startup");
    env.push_back("SAMPLE_AUTOEXIT=");
    std::vector<double> engine, baseline;
    for (int r = 0; r < kStartupRounds; ++r)
    {
        // This starts the copied game program itself, not the timing host. The figure is the wall
        // time of the whole process, from before the fork until it has been reaped.
        const Run a = Spawn({layout.engineProgram}, layout.engineFolder, env);
        const Run b = love ? Spawn({"love", layout.loveFolder}, layout.loveFolder, env) : Run();
        if (a.ok)
            engine.push_back(a.seconds * 1000.0);
        if (b.ok)
            baseline.push_back(b.seconds * 1000.0);
    }
    if (engine.size() == kStartupRounds && (!love || baseline.size() == kStartupRounds))
    {
        bench::PrintTableRow("start to first frame and exit", engine, baseline, "ms");
        if (love)
            bench::PrintRatio("startup_vs_love", engine, baseline, 1.0);
    }
    else
        std::printf("bench: startup_vs_love failed: %zu engine runs, %zu LOVE runs of %d\n", engine.size(),
                    baseline.size(), kStartupRounds);
    // The command runs from "/", outside the tree it deletes.
    Spawn({"rm", "-rf", layout.root}, "/", {});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The copy in the installation folder is started with "--host" and two numbers and measures
    // itself; any other call runs the comparison.
    if (argc == 4 && std::strcmp(argv[1], "--host") == 0)
        return Host(std::atoi(argv[2]), std::atoi(argv[3]));
    return Compare();
}
