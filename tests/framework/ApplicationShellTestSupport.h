#pragma once
// Test helpers of the shell's tests: a folder beside the test program (the
// shell takes programs and copies from the executable's folder), reading a
// file whole, and looking for a log line.
#include "framework/shell/ApplicationWin32.h"
#include "tests/support/TestLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace shell_test
{

// Removed with everything in it.
class ExeFolderScratch
{
public:
    ExeFolderScratch()
        : m_name("shell-test-" + std::to_string(getpid())),
          m_path(wf::ApplicationWin32::ExecutableFolder() + m_name)
    {
        std::filesystem::create_directories(m_path);
    }
    ~ExeFolderScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Relative to the executable's folder.
    std::string Rel(const std::string& file) const { return m_name + "/" + file; }
    std::string Abs(const std::string& file) const { return m_path + "/" + file; }
    void Write(const std::string& file, const std::string& bytes, bool executable = false) const
    {
        std::filesystem::create_directories(std::filesystem::path(Abs(file)).parent_path());
        std::ofstream(Abs(file), std::ios::binary) << bytes;
        if (executable)
            chmod(Abs(file).c_str(), 0755);
    }

private:
    std::string m_name;
    std::string m_path;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether a line of the log holds the text.
inline bool Logged(const testing_support::TestLog& log, const std::string& text)
{
    for (const std::string& line : log.Lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace shell_test
