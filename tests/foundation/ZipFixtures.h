#pragma once
// Zip archives made by the tests: plain ones through minizip's writer, and
// encrypted ones through the zip tool (minizip's writer cannot encrypt in a way
// readers accept).
#include <zip.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace foundation_test
{

typedef std::vector<std::pair<std::string, std::string>> ZipEntries;

// method 0 stores, Z_DEFLATED compresses.
inline bool MakeZip(const std::string& path, const ZipEntries& entries, int method = Z_DEFLATED)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& entry : entries)
    {
        zip_fileinfo info = {};
        ok = ok && zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       method, method ? Z_DEFAULT_COMPRESSION : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.second.data(),
                                       static_cast<unsigned>(entry.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Runs the zip tool in folder: adds the named files (relative to folder) to
// the archive, encrypted with the password.
inline bool ZipWithPassword(const std::string& folder, const std::string& archive,
                            const std::string& password, const std::string& files)
{
    const std::string command =
        "cd '" + folder + "' && zip -q -P '" + password + "' '" + archive + "' " + files + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace foundation_test
