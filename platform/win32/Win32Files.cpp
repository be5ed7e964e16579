/*
 * Carries Win32-style file calls on POSIX ones. Names have their backslashes turned, and lookups
 * of existing files fall back to a case-blind match through Win32ResolveFileName. Open files and
 * searches are handed out as KernelObject pointers, and a dynamic_cast tells the two kinds apart
 * when a handle comes back. Saves go through a temporary file: Win32CreateTemporaryFile opens it,
 * the caller writes, and Win32ReplaceFile flushes, closes and renames it over the target. The
 * reason for a blocked save is kept per thread.
 */
#include "platform/win32/Win32Files.h"

#include "platform/win32/Win32Internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Owns the descriptor: deleting the object through its KernelObject base closes the file.
struct FileHandle : win32::KernelObject
{
    int fd = -1;
    ~FileHandle() override
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A snapshot of the matches, taken when the search begins, so files made or removed later do not
// change it. next indexes the entry to be given out next.
struct FindHandle : win32::KernelObject
{
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

std::string Slashes(const std::string& name)
{
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to nothing counts as missing.
    return ::stat(path.c_str(), &st) == 0;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
    {
        // Only A to Z are folded, by adding 32 ('A' 65 becomes 'a' 97); bytes above 127 must be
        // identical.
        const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y))
            return false;
    }
    // True only if both strings ended together: "ab" against "abc" compares the closing zero with
    // 'c'.
    return *a == *b;
}

// The entry of a folder whose name equals the wanted one ignoring ASCII case;
// the smallest such name when several differ only in case, so that the choice
// does not depend on the order the folder lists them in. Empty when none.
std::string FindNoCase(const std::string& folder, const std::string& wanted)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string best;
    // Names compare by byte value, so of "Data" and "DATA" the second is taken: 'A' is 65 and 'a'
    // is 97.
    while (dirent* e = ::readdir(dir))
        if (EqualsNoCase(e->d_name, wanted.c_str()) && (best.empty() || e->d_name < best))
            best = e->d_name;
    ::closedir(dir);
    return best;
}

void FillFindData(const std::string& folder, const char* name, WIN32_FIND_DATAA& data)
{
    std::memset(&data, 0, sizeof data);
    struct stat st;
    const std::string full = (folder.empty() ? std::string() : folder + "/") + name;
    // An entry that cannot be examined, such as a link to nothing, stays in the listing with zero
    // attributes and size.
    if (::stat(full.c_str(), &st) == 0)
    {
        data.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        // The size is split into 32-bit halves: 5,368,709,120 bytes give a high part of 1 and a
        // low part of 1,073,741,824.
        data.nFileSizeLow = static_cast<DWORD>(size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    // The record was zeroed above, so a name cut to MAX_PATH - 1 bytes still ends in a zero.
    std::strncpy(data.cFileName, name, MAX_PATH - 1);
}

// Set by the save that failed because a path was in the way, cleared by
// every save that begins.
thread_local std::string saveFailureDetail;

} // namespace

// With data/maps on the disk, "Data\Maps\new.txt" becomes "data/maps/new.txt": the first two parts
// take their matches, and the last has none and stays as written. A path that exists exactly as
// given is returned before the folders are searched.
std::string Win32ResolveFileName(const std::string& name)
{
    const std::string path = Slashes(name);
    if (path.empty() || Exists(path))
        return path;
    // Walk the components: each missing as written is replaced by its
    // case-blind match; from the first without a match the rest is kept as
    // written (a file about to be created, or a missing one).
    std::string resolved;
    size_t pos = 0;
    if (path[0] == '/')
    {
        resolved = "/";
        pos = 1;
    }
    for (;;)
    {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        const std::string part = path.substr(pos, next - pos);
        // Empty parts (a doubled or closing slash) and the dot names are copied through, as there
        // is no spelling to correct.
        if (part.empty() || part == "." || part == ".." || Exists(resolved + part))
            resolved += part;
        else
        {
            const std::string match = FindNoCase(resolved, part);
            // From pos on, the missing part and whatever follows it are kept.
            if (match.empty())
                return resolved + path.substr(pos);
            resolved += match;
        }
        if (next == path.size())
            return resolved;
        resolved += '/';
        pos = next + 1;
    }
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    const std::string path = Slashes(pattern);
    const size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    // Only the last component is a pattern; wildcards in the folder part are taken as plain
    // characters.
    const std::string wildcard = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash == 0)
        folder = "/";
    folder = folder.empty() ? folder : Win32ResolveFileName(folder);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return INVALID_HANDLE_VALUE;
    FindHandle* find = new FindHandle;
    std::vector<std::string> names;
    // Without FNM_PERIOD a leading dot is an ordinary character, so "*" also lists "." and "..".
    while (dirent* e = ::readdir(dir))
        if (::fnmatch(wildcard.c_str(), e->d_name, FNM_CASEFOLD) == 0)
            names.push_back(e->d_name);
    ::closedir(dir);
    // readdir promises no order; sorting makes the search give the same sequence each time.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
    {
        WIN32_FIND_DATAA d;
        FillFindData(folder == "/" ? std::string() : folder, n.c_str(), d);
        find->entries.push_back(d);
    }
    // A search without matches gets no handle, so the caller has nothing to close.
    if (find->entries.empty())
    {
        delete find;
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[0];
    find->next = 1;
    // Handed out as the base pointer, because the calls that take a handle cast it back to
    // KernelObject before asking for its real type.
    return static_cast<win32::KernelObject*>(find);
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data)
{
    FindHandle* find = dynamic_cast<FindHandle*>(static_cast<win32::KernelObject*>(handle));
    if (handle == INVALID_HANDLE_VALUE || !find || !data || find->next >= find->entries.size())
        return FALSE;
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    FindHandle* find = dynamic_cast<FindHandle*>(static_cast<win32::KernelObject*>(handle));
    // A handle of another kind is refused and stays open.
    if (!find)
        return FALSE;
    delete find;
    return TRUE;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPVOID, DWORD creation, DWORD, HANDLE)
{
    if (!name)
        return INVALID_HANDLE_VALUE;
    // Access with neither the read nor the write bit opens for reading only.
    int flags = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creation)
    {
    case CREATE_NEW:
        // O_EXCL refuses an existing file. As the name is resolved first, one that differs only in
        // case counts as existing too.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    // No flag is added, so the file must be there already and its contents are kept.
    default:
        break;
    }
    const std::string path = Win32ResolveFileName(name);
    struct stat st;
    // POSIX opens a folder for reading without complaint, so folders are turned away first.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return INVALID_HANDLE_VALUE;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    FileHandle* file = new FileHandle;
    file->fd = fd;
    return static_cast<win32::KernelObject*>(file);
}

// Null for a search handle as well as for the two empty values, which are tested first because the
// cast reads the object.
static FileHandle* AsFile(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<FileHandle*>(static_cast<win32::KernelObject*>(handle));
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh)
{
    FileHandle* file = AsFile(handle);
    struct stat st;
    if (!file || ::fstat(file->fd, &st) != 0)
        return INVALID_FILE_SIZE;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

// One read may return less than was asked, so it is repeated until the count is met or the file
// ends. The end is no failure: asking 4,096 bytes of a 100-byte file gives TRUE and a count of
// 100. After an error the count stays 0.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID)
{
    FileHandle* file = AsFile(handle);
    if (read)
        *read = 0;
    if (!file || (!buffer && toRead))
        return FALSE;
    DWORD total = 0;
    while (total < toRead)
    {
        const ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + total, toRead - total);
        if (n < 0)
            return FALSE;
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
    }
    if (read)
        *read = total;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, LPVOID)
{
    FileHandle* file = AsFile(handle);
    if (written)
        *written = 0;
    if (!file || (!buffer && toWrite))
        return FALSE;
    DWORD total = 0;
    while (total < toWrite)
    {
        const ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + total, toWrite - total);
        // Zero counts as failure too; otherwise a write that makes no progress would loop forever.
        if (n <= 0)
            return FALSE;
        total += static_cast<DWORD>(n);
    }
    if (written)
        *written = total;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    win32::KernelObject* object = static_cast<win32::KernelObject*>(handle);
    // A search is ended with FindClose, not here.
    if (dynamic_cast<FindHandle*>(object))
        return FALSE;
    // The virtual destructor frees what the object holds, so this needs no case for each kind.
    delete object;
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPVOID)
{
    if (!path)
        return FALSE;
    // Makes one level only: a missing parent gives FALSE, and so does a folder that already
    // exists.
    return ::mkdir(Slashes(path).c_str(), 0755) == 0 ? TRUE : FALSE;
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    if (!path)
        return FALSE;
    return ::chdir(Slashes(path).c_str()) == 0 ? TRUE : FALSE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists)
{
    // Cleared here as well, so that an early return does not leave an older save's reason to be
    // reported.
    saveFailureDetail.clear();
    if (!from || !to)
        return FALSE;
    const std::string target = Slashes(to);
    if (failIfExists && Exists(target))
        return FALSE;
    FILE* in = std::fopen(Win32ResolveFileName(from).c_str(), "rb");
    if (!in)
        return FALSE;
    // Written beside the target and renamed, so a failed copy leaves no half
    // file and an existing target as it was.
    const std::string temp = target + ".tmp-copy";
    FILE* out = Win32CreateTemporaryFile(temp);
    if (!out)
    {
        std::fclose(in);
        return FALSE;
    }
    char buffer[65536];
    bool ok = true;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, n, out) != n)
        {
            ok = false;
            break;
        }
    // fread returns 0 both at the end and on an error; only the stream's flag tells them apart,
    // and it must be read before the close.
    ok = ok && !std::ferror(in);
    std::fclose(in);
    // Called even after a failed copy, since it closes the stream and removes the temporary file.
    return Win32ReplaceFile(out, ok, temp, target) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR name)
{
    if (!name)
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(Win32ResolveFileName(name).c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

bool Win32FlushFileToDisk(std::FILE* file)
{
    // The order matters: fflush passes the C library's buffer to the system, and fsync then puts
    // the system's copy on the disk.
    return file && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool Win32FlushFolderToDisk(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The folder that holds the name: "save.dat" gives ".", "/save.dat" gives "/" and
    // "data/save.dat" gives "data".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::FILE* Win32CreateTemporaryFile(const std::string& path)
{
    saveFailureDetail.clear();
    struct stat st;
    // lstat sees a link itself, even one that points to nothing, where stat would report its
    // target.
    if (::lstat(path.c_str(), &st) == 0)
    {
        if (S_ISDIR(st.st_mode))
        {
            saveFailureDetail = " (the folder " + path + " is in the way)";
            return nullptr;
        }
        // Left by a save that died, or put there: a link is removed, not followed.
        ::unlink(path.c_str());
    }
    // O_EXCL makes this fail if something took the name again after the removal, rather than write
    // into it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    // Without a stream nothing owns the descriptor or the new file, so both are disposed of here.
    if (!file)
    {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

// Empty when the calling thread's last save failed for some other reason; ask before starting
// another save, which clears it.
std::string Win32SaveFailureDetail()
{
    return saveFailureDetail;
}

// Takes over the stream and the temporary file: past the null check the stream is closed, and the
// file is either renamed or removed. Both paths must be on one file system, as rename does not
// cross them.
bool Win32ReplaceFile(std::FILE* file, bool ok, const std::string& temporary, const std::string& target)
{
    if (!file)
        return false;
    // A write that failed inside the C library (a buffer flushed behind the
    // caller's back) shows only in the stream's error flag.
    ok = ok && !std::ferror(file);
    // On the disk before the rename, and the folder after it: a power loss
    // then leaves either the old file or the new one whole, never an empty one.
    ok = ok && Win32FlushFileToDisk(file);
    // fclose stands first so that an earlier failure cannot skip it; its own failure counts, too.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    // The result is not passed on: the new file is already in place under its name.
    Win32FlushFolderToDisk(target);
    return true;
}

void Win32FailOversizedWrites()
{
    // By default this signal ends the process when a write passes the file-size limit. Ignored,
    // the write returns an error instead, which the save code can report. The setting holds for
    // the whole process.
    std::signal(SIGXFSZ, SIG_IGN);
}
