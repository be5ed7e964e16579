#include "foundation/ZipArchive.h"

#include "foundation/Log.h"
#include "foundation/MemoryReader.h"
#include "foundation/StringHelpers.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <vector>

namespace ph
{
namespace
{

// minizip cannot hold longer entry names.
const size_t MaxEntryName = 256;
// The encryption header in front of an encrypted entry's data.
const size_t CryptHeaderSize = 12;
const unsigned long EncryptedFlag = 0x1;
const unsigned long DataDescriptorFlag = 0x8;
const int MethodStored = 0;
const int MethodDeflated = 8;

// The traditional zip encryption: three keys stirred by every plain byte.
class ZipCrypto
{
public:
    explicit ZipCrypto(const ph::string& password) : m_crc(get_crc_table())
    {
        for (unsigned char c : password)
            Update(c);
    }

    void Decrypt(unsigned char* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t t = (m_keys[2] | 2) & 0xFFFF;
            bytes[i] = static_cast<unsigned char>(bytes[i] ^ ((t * (t ^ 1)) >> 8));
            Update(bytes[i]);
        }
    }

private:
    uint32_t CrcByte(uint32_t crc, unsigned char c) const { return m_crc[(crc ^ c) & 0xFF] ^ (crc >> 8); }

    void Update(unsigned char c)
    {
        m_keys[0] = CrcByte(m_keys[0], c);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = CrcByte(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }

    const z_crc_t* m_crc;
    uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Buffers grow by this much at a time, so that a header claiming a huge entry
// costs only what the archive really holds.
const size_t GrowthStep = 64 * 1024;

size_t NextSize(size_t current, size_t limit)
{
    const size_t step = current > GrowthStep ? current : GrowthStep;
    return limit - current < step ? limit : current + step;
}

// Reads the open entry's stored bytes; exactly count of them or failure.
bool ReadRaw(unzFile archive, size_t count, std::vector<unsigned char>& raw)
{
    raw.clear();
    while (raw.size() < count)
    {
        const size_t done = raw.size();
        raw.resize(NextSize(done, count));
        const int got =
            unzReadCurrentFile(archive, raw.data() + done, static_cast<unsigned>(raw.size() - done));
        if (got <= 0)
            return false;
        raw.resize(done + static_cast<size_t>(got));
    }
    return true;
}

// Removes the encryption header after checking its last byte against the one
// the writer derived from the entry (the CRC, or the time when a data
// descriptor follows the entry): a wrong password fails here.
bool Decrypt(std::vector<unsigned char>& raw, const ph::string& password, const unz_file_info64& info)
{
    if (raw.size() < CryptHeaderSize)
        return false;
    ZipCrypto crypto(password);
    crypto.Decrypt(raw.data(), raw.size());
    const unsigned char check = (info.flag & DataDescriptorFlag)
                                    ? static_cast<unsigned char>(info.dosDate >> 8)
                                    : static_cast<unsigned char>(info.crc >> 24);
    if (raw[CryptHeaderSize - 1] != check)
        return false;
    raw.erase(raw.begin(), raw.begin() + CryptHeaderSize);
    return true;
}

// Inflates (or copies) into out, which must come out exactly size bytes long.
// The output grows as the data inflate, never past one byte more than the
// size, which is enough to show data running longer than the header said.
bool Expand(int method, std::vector<unsigned char>& raw, size_t size, std::vector<char>& out)
{
    if (method == MethodStored)
    {
        if (raw.size() != size)
            return false;
        out.assign(raw.begin(), raw.end());
        return true;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = raw.data();
    stream.avail_in = static_cast<uInt>(raw.size());
    const size_t limit = size + 1;
    out.clear();
    int result = Z_OK;
    while (result == Z_OK && out.size() < limit)
    {
        const size_t done = out.size();
        out.resize(NextSize(done, limit));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
        stream.avail_out = static_cast<uInt>(out.size() - done);
        result = inflate(&stream, Z_FINISH);
        out.resize(out.size() - stream.avail_out);
        if (result == Z_BUF_ERROR && stream.avail_out == 0)
            result = Z_OK; // the output was full: grow it and go on
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && out.size() == size;
}

Data<char>* Damaged(const ph::string& name, const char* why)
{
    LOG(0) << "zip entry " << name << ": " << why;
    return nullptr;
}

} // namespace

Data<char>* ReadZipEntry(unzFile archive, const ph::string& name, const ph::string& password)
{
    if (!archive)
        return nullptr;
    ph::string entry = name;
    ToForwardSlashes(entry);
    if (entry.size() >= MaxEntryName)
        return nullptr;
    // A damaged header met by an earlier search leaves minizip refusing every
    // later one: each search starts afresh, so that what a name reads never
    // depends on the names read before it.
    unzGoToFirstFile(archive);
    if (unzLocateFile(archive, entry.c_str(), 2) != UNZ_OK)
        return nullptr;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Damaged(name, "unreadable header");
    if (info.uncompressed_size > MaxZipEntrySize || info.compressed_size > MaxZipEntrySize + CryptHeaderSize)
        return Damaged(name, "too large");
    const bool encrypted = (info.flag & EncryptedFlag) != 0;
    if (encrypted && password.empty())
        return Damaged(name, "needs a password");
    if (info.compression_method != MethodStored && info.compression_method != MethodDeflated)
        return Damaged(name, "unsupported compression");

    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK)
        return Damaged(name, "cannot be opened");
    std::vector<unsigned char> raw;
    const bool read = ReadRaw(archive, static_cast<size_t>(info.compressed_size), raw);
    unzCloseCurrentFile(archive);
    if (!read)
        return Damaged(name, "truncated");
    if (encrypted && !Decrypt(raw, password, info))
        return Damaged(name, "wrong password");

    std::vector<char> content;
    if (!Expand(method, raw, static_cast<size_t>(info.uncompressed_size), content))
        return Damaged(name, "damaged data");
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    if (crc != info.crc)
        return Damaged(name, "CRC error");

    Data<char>* data = new Data<char>(static_cast<int>(content.size()));
    if (data->count != static_cast<int>(content.size()))
    {
        data->Release();
        return Damaged(name, "out of memory");
    }
    if (!content.empty())
        std::memcpy(data->buffer, content.data(), content.size());
    return data;
}

namespace
{

// minizip's file functions over a memory block: the "file name" minizip hands
// to open is the block itself.
voidpf ZCALLBACK MemoryOpen(voidpf, const void* filename, int)
{
    return new MemoryReader(static_cast<Data<char>*>(const_cast<void*>(filename)));
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    if (size > UINT_MAX)
        return 0;
    return static_cast<IInputStream*>(stream)->Read(buffer, static_cast<unsigned>(size));
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<IInputStream*>(stream)->Tell());
}

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    IInputStream* input = static_cast<IInputStream*>(stream);
    // Offsets from the current position or the end may be negative.
    const long long delta = static_cast<long long>(offset);
    long long target = 0;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        target = delta;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        target = input->Tell() + delta;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        target = input->GetSize() + delta;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > INT_MAX)
        return -1;
    return input->Seek(static_cast<int>(target)) ? 0 : -1;
}

int ZCALLBACK MemoryClose(voidpf, voidpf stream)
{
    static_cast<IInputStream*>(stream)->Release();
    return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf)
{
    return 0;
}

} // namespace

unzFile OpenZipFromMemory(Data<char>* bytes)
{
    if (!bytes)
        return nullptr;
    zlib_filefunc64_def functions;
    functions.zopen64_file = MemoryOpen;
    functions.zread_file = MemoryRead;
    functions.zwrite_file = MemoryWrite;
    functions.ztell64_file = MemoryTell;
    functions.zseek64_file = MemorySeek;
    functions.zclose_file = MemoryClose;
    functions.zerror_file = MemoryError;
    functions.opaque = nullptr;
    return unzOpen2_64(bytes, &functions);
}

} // namespace ph
