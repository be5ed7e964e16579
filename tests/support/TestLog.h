#pragma once
// Test helper: points the log at a file of the test's own, which the next line
// opens afresh (also when an earlier test of the same process had a log), and
// reads the lines back.
#include "foundation/Log.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_support
{

class TestLog
{
public:
    TestLog()
    {
        char name[] = "/tmp/morvex-test-log-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        m_path = name;
        ph::LogFilePath() = m_path;
        ph::RestartLog();
    }
    ~TestLog() { std::remove(m_path.c_str()); }

    // Every line of the log so far, the time stamp cut off ("INFO : text").
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_path);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line.size() > 13 ? line.substr(13) : line);
        return lines;
    }

    std::vector<std::string> RawLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_path);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    // The texts of the error lines, from line `from` of the log on.
    std::vector<std::string> ErrorLines(size_t from = 0) const
    {
        std::vector<std::string> errors;
        const std::vector<std::string> lines = Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].compare(0, 7, "ERROR: ") == 0)
                errors.push_back(lines[i].substr(7));
        return errors;
    }

    // How many lines hold the text.
    size_t CountLinesWith(const std::string& text) const
    {
        size_t n = 0;
        for (const std::string& line : Lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // The whole text after the time stamps, lines joined with '\n'.
    std::string Text() const
    {
        std::string all;
        std::ifstream in(m_path);
        std::string line;
        while (std::getline(in, line))
            all += line + "\n";
        return all;
    }

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace testing_support
