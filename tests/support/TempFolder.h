#pragma once
// Test helper: a private folder under /tmp, removed with the files made in it
// through File or Write. With `asBase`, it is the file system's base folder
// while it lives.
#include "foundation/FileSystem.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_support
{

class TempFolder
{
public:
    explicit TempFolder(bool asBase = false) : m_asBase(asBase)
    {
        char name[] = "/tmp/morvex-test-XXXXXX";
        const char* made = mkdtemp(name);
        m_path = made ? made : "/tmp";
        if (m_asBase)
            ph::FileSystem::Instance()->SetBasePath(m_path + "/");
    }
    ~TempFolder()
    {
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_path.c_str());
        if (m_asBase)
            ph::FileSystem::Instance()->SetBasePath("");
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of a file in the folder, removed with it.
    std::string File(const std::string& name)
    {
        m_files.push_back(m_path + "/" + name);
        return m_files.back();
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::vector<std::string> m_files;
    bool m_asBase;
};

} // namespace testing_support
