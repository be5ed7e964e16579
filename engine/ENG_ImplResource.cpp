// Resources: paths, whole-file loading from the disk or from attached zip
// packs, file enumeration, the snapshot and the shell launch.
#include "engine/ENG_Impl.h"

#include "foundation/Log.h"
#include "foundation/ZipArchive.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32System.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Finds and loads whole files, walks folders, picks snapshot names and opens a URL through the
// shell. A relative name is looked up in the attached packs, the latest attached first, and then
// under appPath; an absolute name goes straight to the disk. The packs list holds only paths and
// passwords, so each load opens the archives anew. Paths are built in the shared pathBuffer, and
// file and folder enumeration share one search handle, so starting a new search ends the previous
// one.
bool IsAbsoluteName(const char* name)
{
    return name[0] == '\\' || name[0] == '/' || (name[0] && name[1] == ':');
}

// Pack names and entry names compare upper-cased, with one kind of separator.
std::string PackKey(const std::string& name)
{
    std::string s = name;
    for (char& c : s)
    {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which characters above 127 can be. "data/a.png" becomes "DATA\A.PNG".
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == '/')
            c = '\\';
    }
    return s;
}

// The first entry of the archive, in archive order, whose name matches.
bool FindEntry(unzFile archive, const std::string& key, std::string& entry)
{
    for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive))
    {
        unz_file_info64 info;
        // The first call fetches only the length of the name, the second the name itself. An entry
        // that can't be read ends the search as if nothing matched.
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        std::string name(info.size_filename, '\0');
        if (info.size_filename && unzGetCurrentFileInfo64(archive, &info, &name[0], info.size_filename,
                                                          nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (PackKey(name) == key)
        {
            entry = name;
            return true;
        }
    }
    return false;
}

} // namespace

// The result points into pathBuffer and holds only until the next call, including calls made by
// other methods here. A null name gives the application's folder. No separator is added between
// appPath and the name.
const char* ENG_Impl::Resource_MakePath(const char* filename)
{
    if (!filename)
        pathBuffer = appPath;
    else if (IsAbsoluteName(filename))
        pathBuffer = filename;
    else
        pathBuffer = appPath + filename;
    // Windows names use "\"; this system's use "/".
    std::replace(pathBuffer.begin(), pathBuffer.end(), '\\', '/');
    return pathBuffer.c_str();
}

void* ENG_Impl::Resource_Load(const char* filename, uint32_t* size)
{
    // Cleared first, so every failure below leaves the size at 0.
    if (size)
        *size = 0;
    if (!filename)
        return nullptr;
    const std::string failure = std::string("Can't load resource: ") + filename;

    if (!IsAbsoluteName(filename))
    {
        const std::string key = PackKey(filename);
        for (const engPack& pack : packs)
        {
            // A pack that can't be opened at this moment is passed over, and the search goes on
            // with the next one.
            unzFile archive = unzOpen64(Win32ResolveFileName(pack.path).c_str());
            if (!archive)
                continue;
            std::string entry;
            if (!FindEntry(archive, key, entry))
            {
                unzClose(archive);
                continue;
            }
            ph::Data<char>* data = ph::ReadZipEntry(archive, entry, pack.password);
            unzClose(archive);
            // Once a pack has the entry, a failed read fails the whole load; later packs and the
            // disk aren't tried.
            if (!data)
            {
                PostError(failure.c_str());
                return nullptr;
            }
            // The block's memory passes to the caller, who frees it with Resource_Free.
            void* bytes = data->count ? data->buffer : std::malloc(1);
            // The count is read before Release, after which the block must not be touched.
            // Clearing the flags first makes Release leave the buffer alone.
            const uint32_t n = static_cast<uint32_t>(data->count);
            data->flags = 0;
            data->Release();
            if (!bytes)
            {
                PostError(failure.c_str());
                return nullptr;
            }
            if (size)
                *size = n;
            return bytes;
        }
    }

    HANDLE file = CreateFileA(Resource_MakePath(filename), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        PostError(failure.c_str());
        return nullptr;
    }
    DWORD high = 0;
    const DWORD length = GetFileSize(file, &high);
    // An empty file gets a block of one byte, so a null result always means failure. A nonzero
    // high part means 4 GB or more, which is refused.
    void* bytes = (length == INVALID_FILE_SIZE || high) ? nullptr : std::malloc(length ? length : 1);
    DWORD read = 0;
    // A short read counts as a failure, so the caller never gets a partly filled block.
    if (!bytes || !ReadFile(file, bytes, length, &read, nullptr) || read != length)
    {
        CloseHandle(file);
        std::free(bytes);
        PostError(failure.c_str());
        return nullptr;
    }
    CloseHandle(file);
    if (size)
        *size = length;
    return bytes;
}

// Takes a block from Resource_Load; null is allowed, as free ignores it.
void ENG_Impl::Resource_Free(void* res)
{
    std::free(res);
}

bool ENG_Impl::Resource_AttachPack(const char* filename, const char* password)
{
    if (!filename)
        return false;
    // Stored as a full upper-case path, so "data.zip" and "DATA.ZIP" count as one pack and the
    // second attach returns false.
    const std::string path = PackKey(Resource_MakePath(filename));
    for (const engPack& pack : packs)
        if (pack.path == path)
            return false;
    // Opened only to prove that it is a readable archive; the password isn't tested here.
    unzFile archive = unzOpen64(Win32ResolveFileName(path).c_str());
    if (!archive)
        return false;
    unzClose(archive);
    // Inserted at the front, so an entry in a later pack hides one of the same name in an earlier
    // pack.
    packs.insert(packs.begin(), engPack{path, password ? password : ""});
    return true;
}

void ENG_Impl::Resource_RemovePack(const char* filename)
{
    if (!filename)
        return;
    const std::string path = PackKey(Resource_MakePath(filename));
    for (auto it = packs.begin(); it != packs.end(); ++it)
        if (it->path == path)
        {
            // Paths are unique in the list, so the loop can stop here; going on would use an
            // iterator that erase has invalidated.
            packs.erase(it);
            return;
        }
}

void ENG_Impl::Resource_RemoveAllPacks()
{
    packs.clear();
}

// Steps the open search to the next file (or folder); closes it at the end.
bool ENG_Impl::FindNext(bool folders)
{
    // Tests the entry already in findData before stepping on, so the caller must have fetched a
    // fresh one, or the same name would come up again.
    while (findHandle != INVALID_HANDLE_VALUE)
    {
        const bool isFolder = (findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool dots =
            std::strcmp(findData.cFileName, ".") == 0 || std::strcmp(findData.cFileName, "..") == 0;
        if (folders ? (isFolder && !dots) : !isFolder)
            return true;
        if (!FindNextFileA(findHandle, &findData))
        {
            FindClose(findHandle);
            // Marks the search as ended, so a further call with a null wildcard returns null.
            findHandle = INVALID_HANDLE_VALUE;
        }
    }
    return false;
}

const char* ENG_Impl::Resource_EnumFiles(const char* wildcard)
{
    return EnumNext(wildcard, false);
}

const char* ENG_Impl::Resource_EnumFolders(const char* wildcard)
{
    return EnumNext(wildcard, true);
}

// A wildcard starts a new search, null continues the open one. The returned name has no folder
// part and lives in findData, so the next call overwrites it.
const char* ENG_Impl::EnumNext(const char* wildcard, bool folders)
{
    if (wildcard)
    {
        // Closes a search that was left unfinished, whose handle would otherwise leak.
        if (findHandle != INVALID_HANDLE_VALUE)
            FindClose(findHandle);
        findHandle = FindFirstFileA(Resource_MakePath(wildcard), &findData);
    }
    else
    {
        if (findHandle == INVALID_HANDLE_VALUE)
            return nullptr;
        if (!FindNextFileA(findHandle, &findData))
        {
            FindClose(findHandle);
            findHandle = INVALID_HANDLE_VALUE;
        }
    }
    return FindNext(folders) ? findData.cFileName : nullptr;
}

std::string ENG_Impl::NextSnapshotPath()
{
    // The first number not yet taken, so an earlier shot is never overwritten.
    std::string path;
    for (int n = 0; n < 100000; ++n)
    {
        char name[32];
        // Three digits are a minimum: 7 gives shot007.bmp and 1000 gives shot1000.bmp.
        std::snprintf(name, sizeof name, "shot%03d.bmp", n);
        path = Resource_MakePath(name);
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    return path;
}

void ENG_Impl::System_Snapshot(const char* filename)
{
    // A name from the caller is used as given, without going through Resource_MakePath.
    const std::string path = filename ? std::string(filename) : NextSnapshotPath();
    // The saver leaves a file that was there as it was when it fails.
    if (device && !GfxSaveSnapshot(path.c_str()))
        LOG(0) << "cannot save " << path;
}

bool ENG_Impl::System_Launch(const char* url)
{
    const HINSTANCE result = ShellExecuteA(window, "open", url, nullptr, nullptr, SW_SHOWMAXIMIZED);
    // ShellExecuteA returns a value above 32 on success and an error code otherwise; it isn't a
    // real handle.
    return reinterpret_cast<intptr_t>(result) > 32;
}
