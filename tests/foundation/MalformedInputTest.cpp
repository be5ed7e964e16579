// Every reader of outside input gets truncated, oversized and random bytes:
// it must answer with a failure or a partial result, never a crash, an
// out-of-bounds access or a leak (the sanitizers watch).
#include "foundation/FileReader.h"
#include "foundation/MemoryReader.h"
#include "foundation/Streams.h"
#include "foundation/StringTable.h"
#include "foundation/ZipArchive.h"
#include "tests/foundation/FoundationTestSupport.h"
#include "tests/support/TestLog.h"
#include "tests/support/ZipFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>

namespace
{

using foundation_test::MakeZip;
using foundation_test::NewData;
using foundation_test::ReadFile;
using foundation_test::TempFolder;
using foundation_test::WriteFile;
using foundation_test::ZipWithPassword;

// Each call advances the shared generator, so adding or removing a draw changes all the later
// inputs of the same test.
std::string RandomBytes(std::mt19937& random, size_t size)
{
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The bytes with a few of them replaced at random.
std::string Mutate(std::mt19937& random, std::string bytes)
{
    // Without this, the modulo below would divide by zero.
    if (bytes.empty())
        return bytes;
    // Between one and four writes. Positions may repeat and a byte may be replaced by itself, so
    // the result can equal the input.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i)
        bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
    return bytes;
}

class MalformedInput : public ::testing::Test
{
protected:
    // Error lines are expected by the thousand: keep them out of the log.
    void SetUp() override { EngineContext::logVerbosity = -1; }
    testing_support::TestLog log;
    // The seed is fixed and the fixture is new for each test, so a failing input comes back on the
    // next run.
    std::mt19937 random{20240611u};
};

TEST_F(MalformedInput, StringTableParser)
{
    // The sample packs in an escape, a comment, a value that runs over a line break, and a last
    // value cut off right after its backslash.
    const std::string good = "[ENGSTRINGTABLE]\nA = \"x\\ny\"\n; note\nB=\"two\n  lines\"\nC = \"end\\";
    // Cuts the sample at every length, including 0 and the full text.
    for (size_t length = 0; length <= good.size(); ++length)
    {
        engStringTable table;
        table.Parse(good.data(), length);
    }
    for (int i = 0; i < 3000; ++i)
    {
        // Odd rounds damage the valid sample. Even rounds keep the header, so that the parser gets
        // past it, and add 0 to 199 random bytes.
        const std::string bytes =
            i % 2 ? Mutate(random, good) : "[ENGSTRINGTABLE]" + RandomBytes(random, random() % 200);
        // Exactly sized copies, so that any read past the end is seen.
        std::vector<char> exact(bytes.begin(), bytes.end());
        engStringTable table;
        table.Parse(exact.data(), exact.size());
        table.GetString("A");
    }
    // Neither the name nor the unterminated value fits: parsing still succeeds, the name is cut to
    // 63 characters and the value to 8191.
    const std::string huge =
        "[ENGSTRINGTABLE]\n" + std::string(20000, 'N') + "=\"" + std::string(100000, 'V');
    engStringTable table;
    EXPECT_TRUE(table.Parse(huge.data(), huge.size()));
    ASSERT_NE(table.GetString(std::string(63, 'N')), nullptr);
    EXPECT_EQ(std::strlen(table.GetString(std::string(63, 'N'))), 8191u);
}

// Reads every named entry from archive bytes held in memory.
void ReadAll(const std::string& bytes, const std::vector<std::string>& names, const std::string& password)
{
    ph::Data<char>* data = NewData(bytes);
    unzFile archive = ph::OpenZipFromMemory(data);
    // The archive goes on using the bytes after this, so it must hold a reference of its own; if
    // opening failed, this releases the block.
    data->Release();
    if (!archive)
        return;
    for (const std::string& name : names)
    {
        // Null is an acceptable answer here. Only an entry that was returned has to be released.
        ph::Data<char>* entry = ph::ReadZipEntry(archive, name, password);
        if (entry)
            entry->Release();
    }
    unzClose(archive);
}

TEST_F(MalformedInput, ZipEntries)
{
    TempFolder dir;
    ASSERT_TRUE(MakeZip(dir / "plain.zip", {{"text.txt", "some text, some text, some text"},
                                            {"big.bin", std::string(70000, 'q')}}));
    ASSERT_TRUE(MakeZip(dir / "stored.zip", {{"s.txt", "stored bytes"}}, 0));
    WriteFile(dir / "c/secret.txt", "secret secret secret");
    ASSERT_TRUE(ZipWithPassword(dir / "c", "../crypt.zip", "pw", "secret.txt"));
    // Each archive holds only some of these names, so every pass also searches for missing ones.
    const std::vector<std::string> names = {"text.txt", "big.bin", "s.txt", "secret.txt"};

    for (const char* file : {"plain.zip", "stored.zip", "crypt.zip"})
    {
        const std::string good = ReadFile(dir / file);
        ASSERT_FALSE(good.empty());
        // The step grows with the length: every cut up to 16 bytes is tried, then at 160 the step
        // is 11. Headers are covered densely without trying every length of a longer file.
        for (size_t length = 0; length < good.size(); length += 1 + length / 16)
            ReadAll(good.substr(0, length), names, "pw");
        // Every third round passes no password, which also sends the encrypted archive down the
        // path that lacks one.
        for (int i = 0; i < 400; ++i)
            ReadAll(Mutate(random, good), names, i % 3 ? "pw" : "");
    }
    // These four bytes mark the record that ends a zip's directory, so the random bytes after them
    // are taken for its offsets and counts.
    for (int i = 0; i < 200; ++i)
        ReadAll("PK\x05\x06" + RandomBytes(random, random() % 100), names, "");
}

// Patches the sizes an archive's headers give for its one entry.
std::string WithEntrySize(std::string bytes, uint32_t size)
{
    unsigned char field[4];
    ph::StoreUInt32LE(size, field);
    // The size stands in both the local and the central header, and both are patched so that they
    // agree on the false value. The search takes the first match, which is why the archive must
    // have just one entry.
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"})
    {
        const size_t at = bytes.find(signature);
        // The uncompressed size: 22 bytes into a local header, 24 into a central one.
        const size_t offset = at + (signature[2] == 3 ? 22 : 24);
        // If the signature is absent, the offset has wrapped around and means nothing, so it may
        // be used only after the first condition holds.
        if (at != std::string::npos && offset + 4 <= bytes.size())
            std::memcpy(&bytes[offset], field, 4);
    }
    return bytes;
}

// The largest single allocation made while recording, seen through the
// sanitizer's allocation hook (absent from a build without sanitizers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

std::atomic<bool> g_recording{false};
std::atomic<size_t> g_largest{0};

// This runs inside the allocator, so it must not allocate anything itself.
void NoteAllocation(const volatile void*, size_t size)
{
    if (g_recording && size > g_largest)
        g_largest = size;
}

void NoteFree(const volatile void*) {}

bool RecordAllocations()
{
    // The weak symbol has a null address when no sanitizer is linked, so it is tested before the
    // call. Being static, the result is computed once and the hooks are not installed again for
    // each case.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
    g_largest = 0;
    g_recording = installed;
    // On false nothing is measured, and the caller must skip its size check.
    return installed;
}

TEST_F(MalformedInput, ZipEntrySizesThatLie)
{
    // The fixture silenced the error lines, but this test compares them.
    EngineContext::logVerbosity = 0;
    TempFolder dir;
    ASSERT_TRUE(MakeZip(dir / "big.zip", {{"big.bin", std::string(70000, 'q')}}));
    const std::string good = ReadFile(dir / "big.zip");
    struct Case
    {
        uint32_t size;
        const char* line;
    };
    // The entry really has 70000 bytes. The first claim is refused for its size alone; the others
    // pass that limit, the last by sitting exactly on it, and are found out when the data does not
    // match.
    const Case cases[] = {
        {0xFFFFFFF0u, "ERROR: zip entry big.bin: too large"},
        {10, "ERROR: zip entry big.bin: damaged data"},
        {69999, "ERROR: zip entry big.bin: damaged data"},
        {70001, "ERROR: zip entry big.bin: damaged data"},
        {static_cast<uint32_t>(ph::MaxZipEntrySize), "ERROR: zip entry big.bin: damaged data"},
    };
    for (const Case& c : cases)
    {
        ph::Data<char>* data = NewData(WithEntrySize(good, c.size));
        unzFile archive = ph::OpenZipFromMemory(data);
        data->Release();
        ASSERT_NE(archive, nullptr);
        const bool recording = RecordAllocations();
        EXPECT_EQ(ph::ReadZipEntry(archive, "big.bin", ""), nullptr);
        // Recording stops before the log is read, so that only allocations around the entry's read
        // are counted.
        g_recording = false;
        // What the entry really inflates to is allocated, not what it claims.
        if (recording)
        {
            EXPECT_LT(g_largest, 1024u * 1024) << c.size;
        }
        unzClose(archive);
        // The log collects lines over all cases, so the last one belongs to this case.
        const std::vector<std::string> lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.line);
    }
}

// A search that meets a damaged central header must not spoil the searches
// after it: an entry reads the same whatever was asked for before.
TEST_F(MalformedInput, ZipEntryReadsTheSameAfterASearchThatMetDamage)
{
    TempFolder dir;
    ASSERT_TRUE(MakeZip(dir / "two.zip", {{"s.txt", "stored bytes"}, {"e.txt", "second"}}, 0));
    std::string bytes = ReadFile(dir / "two.zip");
    // Starting 4 bytes after the first central header skips it and finds the second entry's.
    const size_t second = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);
    ASSERT_NE(second, std::string::npos);
    // Breaks the last byte of the second signature; the first entry's header stays intact.
    bytes[second + 3] = ':';
    ph::Data<char>* data = NewData(bytes);
    unzFile archive = ph::OpenZipFromMemory(data);
    data->Release();
    ASSERT_NE(archive, nullptr);
    // A name that is not there forces the search past the first entry and into the damage.
    EXPECT_EQ(ph::ReadZipEntry(archive, "missing.txt", ""), nullptr);
    ph::Data<char>* entry = ph::ReadZipEntry(archive, "s.txt", "");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->buffer, static_cast<size_t>(entry->count)), "stored bytes");
    entry->Release();
    unzClose(archive);
}

TEST_F(MalformedInput, ProfileStreams)
{
    TempFolder dir;
    for (int i = 0; i < 2000; ++i)
    {
        std::string bytes = RandomBytes(random, random() % 64);
        // Byte 3 is the top byte of a little-endian 32-bit length. Clearing it makes the length
        // positive and below 2^24 in a quarter of the rounds.
        if (i % 4 == 0 && bytes.size() >= 4)
            bytes[3] = 0; // plausible lengths too
        ph::Data<char>* data = NewData(bytes);
        ph::MemoryReader* reader = new ph::MemoryReader(data);
        data->Release();
        reader->testCheckSum();
        std::string text;
        float number = 0;
        // Ends because each success consumes at least 4 of at most 63 bytes.
        while (ph::ReadString(reader, text) || ph::ReadProfileNumber(reader, number))
        {
        }
        reader->Seek(0);
        int lines = 0;
        // At most 63 bytes cannot hold 100 lines, so reaching that count means ReadLine no longer
        // advances.
        while (ph::ReadLine(reader, text))
            ASSERT_LT(++lines, 100);
        reader->Release();

        // Every 50th input, 40 in all, is also read from a real file, which keeps the disk work
        // small.
        if (i % 50 == 0)
        {
            WriteFile(dir / "p", bytes);
            ph::FileReader* file = new ph::FileReader(dir / "p");
            file->testCheckSum();
            while (ph::ReadString(file, text))
            {
            }
            file->Release();
        }
    }
}

} // namespace
