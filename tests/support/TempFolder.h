#pragma once
// Test helper: a private folder under /tmp, removed with everything in it when
// the helper goes, so also when an assertion ended the test early. With
// `asBase`, it is the file system's base folder while it lives.
#include "foundation/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testing_support
{

class TempFolder
{
public:
    explicit TempFolder(bool asBase = false) : m_asBase(asBase)
    {
        char name[] = "/tmp/morvex-test-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("no private folder could be made under /tmp");
        m_path = std::string(name) + "/";
        if (m_asBase)
            ph::FileSystem::Instance()->SetBasePath(Path());
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        if (m_asBase)
            ph::FileSystem::Instance()->SetBasePath("");
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending with '/'.
    const std::string& Path() const { return m_path; }

    // The path of `name` (which may hold folders) in the folder.
    std::string File(const std::string& name) const { return m_path + name; }
    std::string operator/(const std::string& name) const { return File(name); }

    // Writes the bytes as the file `name`, making its folders; its path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = File(name);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    // The bytes of the file `name`; empty when there is none.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
    bool m_asBase;
};

} // namespace testing_support
