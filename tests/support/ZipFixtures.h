#pragma once
// Zip archives made by the tests: plain ones through minizip's writer, and
// encrypted ones through the zip tool (minizip's writer cannot encrypt in a way
// readers accept).
#include <zip.h>
#include <zlib.h>

#include <cstdint>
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

// A one-entry archive, stored and encrypted with the traditional zip
// encryption, whose check byte is the CRC's top byte (no data descriptor), as
// some Windows tools write it. Built byte by byte, independently of minizip.
inline std::string EncryptedStoredZip(const std::string& name, const std::string& content,
                                      const std::string& password)
{
    const z_crc_t* table = get_crc_table();
    uint32_t keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
    auto update = [&](unsigned char c)
    {
        keys[0] = table[(keys[0] ^ c) & 0xFF] ^ (keys[0] >> 8);
        keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
        const unsigned char top = static_cast<unsigned char>(keys[1] >> 24);
        keys[2] = table[(keys[2] ^ top) & 0xFF] ^ (keys[2] >> 8);
    };
    for (unsigned char c : password)
        update(c);
    const uint32_t crc =
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    std::string plain = "0123456789A";
    plain += static_cast<char>(crc >> 24);
    plain += content;
    std::string data;
    for (unsigned char p : plain)
    {
        const uint32_t t = (keys[2] | 2) & 0xFFFF;
        data += static_cast<char>(p ^ ((t * (t ^ 1)) >> 8));
        update(p);
    }

    auto put = [](std::string& out, uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    auto fields = [&](std::string& out) { // version needed to crc, sizes, name length
        put(out, 20, 2);
        put(out, 1, 2); // encrypted
        put(out, 0, 2); // stored
        put(out, 0, 2);
        put(out, 0x21, 2);
        put(out, crc, 4);
        put(out, static_cast<uint32_t>(data.size()), 4);
        put(out, static_cast<uint32_t>(content.size()), 4);
        put(out, static_cast<uint32_t>(name.size()), 2);
    };
    std::string zip;
    put(zip, 0x04034b50, 4);
    fields(zip);
    put(zip, 0, 2);
    zip += name + data;
    const uint32_t central = static_cast<uint32_t>(zip.size());
    put(zip, 0x02014b50, 4);
    put(zip, 20, 2);
    fields(zip);
    zip.append(16, '\0'); // extra, comment, disk, attributes, local header offset 0
    zip += name;
    const uint32_t centralSize = static_cast<uint32_t>(zip.size()) - central;
    put(zip, 0x06054b50, 4);
    put(zip, 0, 4);
    put(zip, 1, 2);
    put(zip, 1, 2);
    put(zip, centralSize, 4);
    put(zip, central, 4);
    put(zip, 0, 2);
    return zip;
}

} // namespace foundation_test
