#pragma once
// Reading zip archives through minizip. Entries encrypted with the traditional
// zip encryption are decrypted here (the system's minizip has its decryption
// compiled out), inflated with zlib and checked against their CRC.
#include "foundation/Data.h"
#include "foundation/String.h"

#include <unzip.h>

namespace ph
{

// The largest entry read whole into memory; larger sizes in a header are taken
// for damage rather than allocated.
const unsigned long long MaxZipEntrySize = 256ull * 1024 * 1024;

// The whole content of one entry, or null. The name is matched ignoring ASCII
// case, with '\' read as '/'. A missing entry is not logged; a damaged one, a
// wrong or missing password, or an unsupported method is. An empty password
// opens only unencrypted entries. The block's count is the entry's size.
Data<char>* ReadZipEntry(unzFile archive, const ph::string& name, const ph::string& password);

// Opens an archive held in memory (an archive nested in another). The archive
// keeps the block alive until it is closed with unzClose.
unzFile OpenZipFromMemory(Data<char>* bytes);

} // namespace ph
