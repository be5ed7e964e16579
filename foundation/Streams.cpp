/*
 * Turns stream bytes into numbers, string records and text lines and back, and checks a stream's
 * CRC trailer. Lengths, singles and the trailer all pass through StoreUInt32LE and LoadUInt32LE,
 * so their layout does not depend on the host's byte order. The readers start at the stream's
 * current position and move it on, so records must be read in the order they were written.
 */
#include "foundation/Streams.h"

#include <cstring>
#include <vector>

namespace ph
{
namespace
{

const uint32_t* CrcTable()
{
    // Built on the first call and kept for the process. Entry 128 shows the rule: seven shifts
    // bring it to 1, and the eighth step gives 0xEDB88320.
    static const struct Table
    {
        uint32_t entries[256];
        Table()
        {
            for (uint32_t n = 0; n < 256; ++n)
            {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entries[n] = c;
            }
        }
    } table;
    return table.entries;
}

// Line reading works in small chunks and repositions the stream after the
// terminator, which suits the short link files it is used on.
const unsigned LineChunk = 32;

} // namespace

uint32_t Crc32(int length, const void* data)
{
    if (!data || length <= 0)
        return 0;
    const uint32_t* table = CrcTable();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Starting from all ones makes leading zero bytes count; from 0 they would leave the register
    // at 0.
    uint32_t crc = 0xFFFFFFFFu;
    size_t left = static_cast<size_t>(length);
#define PH_CRC_STEP crc = table[(crc ^ *p++) & 0xFF] ^ (crc >> 8)
    for (; left >= 8; left -= 8)
    {
        PH_CRC_STEP;
        PH_CRC_STEP;
        PH_CRC_STEP;
        PH_CRC_STEP;
        PH_CRC_STEP;
        PH_CRC_STEP;
        PH_CRC_STEP;
        PH_CRC_STEP;
    }
    for (; left > 0; --left)
        PH_CRC_STEP;
#undef PH_CRC_STEP
    return crc ^ 0xFFFFFFFFu;
}

void StoreUInt32LE(uint32_t value, unsigned char* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t LoadUInt32LE(const unsigned char* bytes)
{
    // Widened before shifting: a byte of 0x80 or more, promoted to int, would run into the sign
    // bit when shifted by 24.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The last four bytes hold the CRC of all before them. An empty stream passes, one of 1 to 3 bytes
// fails, and one of exactly 4 passes only with a zero trailer.
bool IInputStream::testCheckSum()
{
    const int size = GetSize();
    if (size == 0)
        return true;
    if (size < 4)
        return false;
    const uint32_t crc = Crc32(size - 4, GetData());
    // Kept because reading the trailer moves the stream; the caller finds it where it was,
    // whatever the result.
    const int position = Tell();
    unsigned char trailer[4] = {0, 0, 0, 0};
    const bool read = Seek(size - 4) && Read(trailer, 4) == 4;
    Seek(position);
    return read && crc == LoadUInt32LE(trailer);
}

bool ReadString(IInputStream* stream, ph::string& out)
{
    if (!stream)
        return false;
    unsigned char prefix[4];
    if (stream->Read(prefix, 4) != 4)
        return false;
    const int32_t length = static_cast<int32_t>(LoadUInt32LE(prefix));
    // The length comes from the file: never trust it beyond what the stream
    // holds. Scripts read strings until they get none, so a record that cannot
    // be whole (the trailer read as a length, most often) is no error to report.
    const int left = stream->GetSize() - stream->Tell();
    if (length < 0 || length > left)
        return false;
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    if (length > 0 &&
        stream->Read(text.data(), static_cast<unsigned>(length)) != static_cast<unsigned>(length))
        return false;
    // Stops at the first zero byte, yet the whole record is consumed: five bytes "ab", NUL, "cd"
    // give "ab" and move the stream 9 bytes, prefix included.
    out.assign(text.data());
    return true;
}

bool ReadLine(IInputStream* stream, ph::string& out)
{
    out.clear();
    if (!stream)
        return false;
    bool lineEnded = false;
    unsigned got = 0;
    do
    {
        char chunk[LineChunk + 1];
        // Asking for no more than remains matters for memory streams, which
        // read nothing at all when asked for more.
        const int left = stream->GetSize() - stream->Tell();
        const unsigned want = left <= 0 ? 0 : (left < static_cast<int>(LineChunk) ? left : LineChunk);
        got = want > 0 ? stream->Read(chunk, want) : 0;
        if (got == 0)
            return !out.empty();
        chunk[got] = 0;
        for (unsigned i = 0; i < got; ++i)
        {
            if (chunk[i] != '\n' && chunk[i] != '\r')
                continue;
            unsigned consumed = i + 1;
            unsigned read = got;
            if (chunk[i] == '\r')
            {
                if (i + 1 < got)
                    consumed += chunk[i + 1] == '\n' ? 1 : 0;
                else
                {
                    // The chunk ends in a carriage return, so one more byte tells whether a line
                    // feed belongs to it. Counting it in read lets the seek below hand back any
                    // other byte.
                    char next = 0;
                    const unsigned extra = stream->Read(&next, 1);
                    read += extra;
                    if (extra == 1 && next == '\n')
                        ++consumed;
                }
            }
            chunk[i] = 0;
            // Gives back the bytes past the terminator: for "ab\r\ncd" read from 0, consumed is 4
            // and read is 6, so position 6 goes back to 4.
            stream->Seek(stream->Tell() + static_cast<int>(consumed) - static_cast<int>(read));
            lineEnded = true;
            break;
        }
        out.append(chunk);
    } while (got == LineChunk && !lineEnded);
    return true;
}

bool WriteProfileString(IOutputStream* stream, const ph::string& text)
{
    if (!stream)
        return false;
    // Measured up to the first NUL, because ReadString keeps no more than that.
    const size_t length = std::strlen(text.c_str());
    unsigned char prefix[4];
    StoreUInt32LE(static_cast<uint32_t>(length), prefix);
    if (stream->Write(prefix, 4) != 4)
        return false;
    return stream->Write(text.data(), static_cast<unsigned>(length)) == static_cast<int>(length);
}

bool WriteProfileNumber(IOutputStream* stream, double value)
{
    if (!stream)
        return false;
    // Narrowing to a single drops precision; 1.0 becomes 0x3F800000 and is stored as 00 00 80 3F.
    const float single = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &single, 4);
    unsigned char bytes[4];
    StoreUInt32LE(bits, bytes);
    return stream->Write(bytes, 4) == 4;
}

bool ReadProfileNumber(IInputStream* stream, float& value)
{
    unsigned char bytes[4];
    if (!stream || stream->Read(bytes, 4) != 4)
        return false;
    const uint32_t bits = LoadUInt32LE(bytes);
    // Any bit pattern is taken, so a stored NaN or infinity reaches the caller.
    std::memcpy(&value, &bits, 4);
    return true;
}

} // namespace ph
