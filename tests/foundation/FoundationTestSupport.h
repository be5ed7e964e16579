#pragma once
// Small fixtures for the foundation tests: the shared private folder, and
// whole-file reads and writes.
#include "foundation/Data.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLog.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace foundation_test
{

using testing_support::TempFolder;

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new block (one reference, the caller's) holding a copy of the bytes.
inline ph::Data<char>* NewData(const std::string& bytes)
{
    ph::Data<char>* data = new ph::Data<char>(static_cast<int>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(data->buffer, bytes.data(), bytes.size());
    return data;
}

// The log's lines after its "[Log started]" line.
inline std::vector<std::string> LinesAfterStart(const testing_support::TestLog& log)
{
    std::vector<std::string> lines = log.Lines();
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

} // namespace foundation_test
