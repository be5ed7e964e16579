#pragma once
// Reading helpers over input streams, the CRC-32 of the profile trailer, and the
// records of the profile files: a number is a little-endian IEEE single, a
// string is a little-endian int32 length followed by that many bytes.
#include "foundation/IInputStream.h"
#include "foundation/IOutputStream.h"
#include "foundation/String.h"

#include <cstdint>

namespace ph
{

// CRC-32 of ISO-HDLC (the one of zlib and PNG) over length bytes; 0 for null
// data or a length of 0 or less.
uint32_t Crc32(int length, const void* data);

void StoreUInt32LE(uint32_t value, unsigned char* bytes);
uint32_t LoadUInt32LE(const unsigned char* bytes);

// Reads a string record. A length below 0 or beyond the bytes left, or a short
// read, gives false and leaves out unchanged. The text ends at its first NUL.
bool ReadString(IInputStream* stream, ph::string& out);

// Reads one line ended by "\n", "\r\n" or a lone "\r" and leaves the stream at
// the start of the next. A last line without terminator counts; false only
// when nothing was left to read.
bool ReadLine(IInputStream* stream, ph::string& out);

// Writes a string record of the text up to its first NUL; true when the length
// and the bytes were written whole.
bool WriteProfileString(IOutputStream* stream, const ph::string& text);
// Writes the value as a 4-byte single; true when written whole.
bool WriteProfileNumber(IOutputStream* stream, double value);
// Reads a 4-byte single; false (value unchanged) when fewer than 4 bytes remain.
bool ReadProfileNumber(IInputStream* stream, float& value);

} // namespace ph
