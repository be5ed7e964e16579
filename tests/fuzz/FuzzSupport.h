#pragma once
// What every fuzz target shares: a quiet log, a scratch folder of its own and
// small file helpers. A target defines LLVMFuzzerTestOneInput and calls
// fuzz::Setup() once; libFuzzer drives it under `make fuzz`, and the replay
// main (FuzzReplayMain.cpp) feeds it the seed corpus in the test build.
#include "foundation/EngineContext.h"
#include "foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// The sanitizers' summary line, which reaches the report even while libFuzzer
// keeps the target's own standard error closed.
extern "C" void __sanitizer_report_error_summary(const char* summary) __attribute__((weak));

namespace fuzz
{

// A fault the target found in a property it checks: the message, then an
// abort, which both libFuzzer and the replay main report with the input.
[[noreturn]] inline void Fail(const std::string& what)
{
    const std::string line = "fuzz property broken: " + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    if (__sanitizer_report_error_summary)
        __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

inline void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail(what);
}

// The process's own scratch folder, ending with '/', made on first use and
// removed at exit.
const std::string& Folder();

// Errors and warnings are formatted as in the game, then dropped.
inline void QuietLog()
{
    ph::LogFilePath() = "/dev/null";
    EngineContext::logVerbosity = 1;
}

bool WriteFile(const std::string& path, const void* data, size_t size);
std::string ReadFile(const std::string& path);

} // namespace fuzz
