#include "foundation/Streams.h"
#include "foundation/EngineContext.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/MemoryReader.h"
#include "tests/foundation/FoundationTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestLog.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Every fsync and fclose of the test binary passes through here: fsync notes
// the path of what is flushed while a test listens, and either of them fails
// for a writer's temporary file while a test asks for it; otherwise both do
// their real work.
namespace
{
std::vector<std::string>* g_flushed = nullptr;
bool g_failTemporaryFsync = false;
bool g_failTemporaryClose = false;

std::string PathOf(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?");
}

bool IsTemporary(int fd)
{
    const std::string path = PathOf(fd);
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0;
}
} // namespace

extern "C" int fsync(int fd)
{
    if (g_flushed)
        g_flushed->push_back(PathOf(fd));
    if (g_failTemporaryFsync && IsTemporary(fd))
    {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int fclose(FILE* file)
{
    using Close = int (*)(FILE*);
    static const Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    // The file is closed all the same; only its result is a failure, as when
    // a network file system reports a lost write at close.
    const bool fail = g_failTemporaryClose && file && IsTemporary(fileno(file));
    const int result = realClose(file);
    if (!fail)
        return result;
    errno = EIO;
    return EOF;
}

namespace
{

using foundation_test::ReadFile;
using foundation_test::TempFolder;
using foundation_test::WriteFile;

ph::MemoryReader* NewMemoryReader(const std::string& bytes)
{
    ph::Data<char>* data = foundation_test::NewData(bytes);
    ph::MemoryReader* reader = new ph::MemoryReader(data);
    // The reader keeps its own reference to the data, so the creation reference is dropped here.
    // The caller gets a reader with one reference and must release it.
    data->Release();
    return reader;
}

std::string WithTrailer(const std::string& bytes)
{
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    std::string out = bytes;
    // The CRC goes out lowest byte first: 0xCBF43926 becomes 26 39 F4 CB. An empty input gets four
    // zero bytes, which is not what a writer that wrote nothing leaves behind.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return out;
}

// The log of one case, at a fresh process's verbosity (errors only):
// an earlier case of the same process may have left it quieter.
class CaseLog : public testing_support::TestLog
{
public:
    CaseLog() { EngineContext::logVerbosity = 0; }
};

// A checksummed writer from the file system, as the profile serializer makes it.
ph::FileWriter* OpenProfileWriter(const std::string& path)
{
    // The cast is unchecked and relies on OpenOutput returning a FileWriter for these arguments.
    ph::FileWriter* writer = static_cast<ph::FileWriter*>(ph::FileSystem::Instance()->OpenOutput(path, true));
    writer->SetChecksum(true);
    return writer;
}

TEST(Crc32, MatchesTheZipAndPngChecksum)
{
    EXPECT_EQ(ph::Crc32(9, "123456789"), 0xCBF43926u);
    EXPECT_EQ(ph::Crc32(0, "x"), 0u);
    EXPECT_EQ(ph::Crc32(5, nullptr), 0u);
    std::string bytes;
    for (int length = 1; length <= 40; ++length)
    {
        // Multiples of 37 pass 0x7F from the fourth byte on, so bytes with the high bit set are
        // covered, and the 40 lengths cover every remainder of a 4 or 8 byte step.
        bytes += static_cast<char>(length * 37);
        EXPECT_EQ(ph::Crc32(length, bytes.data()),
                  crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(length)))
            << length;
    }
}

TEST(ProfileStreams, ChecksummedFileHasTheExactBytesAndReadsBack)
{
    testing_support::TestLog log;
    TempFolder dir;
    const std::string path = dir / "profile.sav";
    ph::FileWriter* writer = OpenProfileWriter(path);
    EXPECT_TRUE(ph::WriteProfileNumber(writer, 1.0));
    EXPECT_TRUE(ph::WriteProfileString(writer, "ab"));
    EXPECT_TRUE(ph::WriteProfileString(writer, "k"));
    EXPECT_TRUE(ph::WriteProfileNumber(writer, 2.5));
    writer->Release();

    // Numbers are stored as 4-byte floats, low byte first: 1.0 is 0x3F800000 and 2.5 is
    // 0x40200000. Strings are a 4-byte length and then the text, so the body is 4 + 4 + 2 + 4 + 1
    // + 4 = 19 bytes. The size is passed because the bytes contain zeros, and the literal is split
    // so that "ab" is not read as part of the hex escape before it.
    const std::string body("\x00\x00\x80\x3F"
                           "\x02\x00\x00\x00"
                           "ab"
                           "\x01\x00\x00\x00"
                           "k"
                           "\x00\x00\x20\x40",
                           19);
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes, WithTrailer(body));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    ph::IInputStream* in = ph::FileSystem::Instance()->OpenInput(path, true);
    ASSERT_NE(in, nullptr);
    float number = 0;
    std::string text;
    EXPECT_TRUE(ph::ReadProfileNumber(in, number));
    EXPECT_EQ(number, 1.0f);
    EXPECT_TRUE(ph::ReadString(in, text));
    EXPECT_EQ(text, "ab");
    // Position 10, after a 4-byte number and a 6-byte string record. The checksum covers the whole
    // stream, so the test must put the position back for a caller that is halfway through reading.
    const int position = in->Tell();
    EXPECT_TRUE(in->testCheckSum());
    EXPECT_EQ(in->Tell(), position);
    in->Release();
}

TEST(ProfileStreams, AnyChangedByteFailsTheTest)
{
    TempFolder dir;
    const std::string good = WithTrailer(std::string("\x02\x00\x00\x00hi\x00\x00\x80\x3F", 10));
    for (size_t i = 0; i < good.size(); ++i)
    {
        std::string bad = good;
        // Flips the lowest bit of one byte. The good stream has 14 bytes, the last four being the
        // trailer, so damage to the stored CRC is covered as well as damage to the content.
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        ph::MemoryReader* reader = NewMemoryReader(bad);
        EXPECT_FALSE(reader->testCheckSum()) << "byte " << i;
        reader->Release();
    }
    ph::MemoryReader* reader = NewMemoryReader(good);
    EXPECT_TRUE(reader->testCheckSum());
    reader->Release();
}

TEST(ProfileStreams, StreamsTooShortForATrailer)
{
    // No bytes at all passes, as scripts expect of a fresh empty profile.
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc")})
    {
        ph::MemoryReader* reader = NewMemoryReader(bytes);
        // One to three bytes cannot hold a 4-byte CRC and must fail.
        EXPECT_EQ(reader->testCheckSum(), bytes.empty()) << bytes.size();
        reader->Release();
    }
    TempFolder dir;
    WriteFile(dir / "two", "ab");
    ph::IInputStream* in = ph::FileSystem::Instance()->OpenInput(dir / "two", true);
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(in->testCheckSum());
    in->Release();
}

TEST(ProfileStreams, TrailerCoversBytesRewrittenAfterASeek)
{
    TempFolder dir;
    const std::string path = dir / "p";
    ph::FileWriter* writer = OpenProfileWriter(path);
    ph::WriteProfileNumber(writer, 1.0);
    // Moves back over the four bytes just written, so the second number replaces the first. A CRC
    // updated on each Write would cover eight bytes, while the file holds only four, so the
    // trailer must come from the final content.
    EXPECT_TRUE(writer->Seek(-4));
    ph::WriteProfileNumber(writer, 2.5);
    writer->Release();
    EXPECT_EQ(ReadFile(path), WithTrailer(std::string("\x00\x00\x20\x40", 4)));
}

TEST(ProfileStreams, EmptyWriterLeavesAnEmptyFileThatPasses)
{
    TempFolder dir;
    const std::string path = dir / "empty";
    OpenProfileWriter(path)->Release();
    // No trailer is added when nothing was written, so the file has zero bytes and not the four
    // zero bytes of an empty CRC.
    EXPECT_EQ(ReadFile(path), "");
    ph::IInputStream* in = ph::FileSystem::Instance()->OpenInput(path, true);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->testCheckSum());
    in->Release();
}

TEST(ProfileStreams, PreviousFileSurvivesUntilTheWriterCloses)
{
    TempFolder dir;
    const std::string path = dir / "profile";
    WriteFile(path, "old profile");
    ph::FileWriter* writer = OpenProfileWriter(path);
    ph::WriteProfileString(writer, "new");
    // A program dying here would leave the old profile whole.
    EXPECT_EQ(ReadFile(path), "old profile");
    writer->Release();
    EXPECT_EQ(ReadFile(path), WithTrailer(std::string("\x03\x00\x00\x00new", 7)));
}

// A power loss after a save leaves the old profile or the new one whole: the
// new bytes reach the disk under the temporary name before the rename, and
// the folder's entries after it.
TEST(ProfileStreams, SaveReachesTheDiskBeforeAndAfterTheRename)
{
    TempFolder dir;
    // The links under /proc/self/fd give resolved paths, so the folder is resolved too. Otherwise
    // a symbolic link in the temporary path would make the comparison fail.
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    const std::string path = folder + "/profile";
    WriteFile(path, "old profile");
    std::vector<std::string> flushed;
    ph::FileWriter* writer = OpenProfileWriter(path);
    ph::WriteProfileString(writer, "new");
    // Listening starts just before the closing Release, so only the flushes made by closing are
    // recorded.
    g_flushed = &flushed;
    writer->Release();
    g_flushed = nullptr;
    // The order matters: the file while it still has its temporary name, then the folder that
    // holds the renamed entry.
    EXPECT_EQ(flushed, (std::vector<std::string>{path + ".tmp", folder}));
    EXPECT_EQ(ReadFile(path), WithTrailer(std::string("\x03\x00\x00\x00new", 7)));
}

TEST(ProfileStreams, WriterThatCannotCreateItsFileWritesNothing)
{
    testing_support::TestLog log;
    TempFolder dir;
    ph::IOutputStream* writer = ph::FileSystem::Instance()->OpenOutput(dir / "missing/folder/p", true);
    // OpenOutput hands back a usable object even when the file cannot be created. The failure
    // shows in the results of Write and Seek, and the missing folders are not created.
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Write("abcd", 4), 0);
    EXPECT_FALSE(ph::WriteProfileString(writer, "x"));
    EXPECT_FALSE(writer->Seek(1));
    writer->Release();
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A save that does not fit, or whose bytes the system refuses at any step,
// leaves the previous file byte for byte, no temporary file and one error
// line; a writer that has failed takes no more bytes, even ones that would fit.
TEST(ProfileStreams, AWriterThatFailsAtAnyStepLeavesThePreviousFileWhole)
{
    enum Failure
    {
        FileSize,
        Fsync,
        Close
    };
    struct Case
    {
        const char* what;
        Failure failure;
        rlim_t limit;
        bool checksum;
        std::vector<unsigned> blocks;
        std::vector<int> written;
    };
    const Case cases[] = {
        // The second block runs past the limit; the third would fit the buffer.
        {"a write midway", FileSize, 6000, true, {3000, 1 << 20, 10}, {3000, 0, 0}},
        // The content fits exactly but its 4-byte trailer does not.
        {"the trailer", FileSize, 1002, true, {1000}, {1000}},
        // Everything stays in the C library's buffer until the end. (The
        // limits leave room for the log's own lines.)
        {"the flush at the end", FileSize, 1000, false, {2000}, {2000}},
        {"the sync to the disk", Fsync, 0, true, {100}, {100}},
        {"the close", Close, 0, true, {100}, {100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir / "profile";
        const std::string old = WithTrailer("the player's progress");
        WriteFile(path, old);
        CaseLog log;
        ph::FileWriter* writer =
            static_cast<ph::FileWriter*>(ph::FileSystem::Instance()->OpenOutput(path, true));
        writer->SetChecksum(c.checksum);
        std::vector<int> written;
        {
            std::unique_ptr<testing_support::FileSizeLimit> limit;
            if (c.failure == FileSize)
            {
                limit.reset(new testing_support::FileSizeLimit(c.limit));
                ASSERT_TRUE(limit->IsSet());
            }
            g_failTemporaryFsync = c.failure == Fsync;
            g_failTemporaryClose = c.failure == Close;
            for (unsigned size : c.blocks)
                written.push_back(writer->Write(std::string(size, 'n').data(), size));
            writer->Release();
            g_failTemporaryFsync = false;
            g_failTemporaryClose = false;
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        EXPECT_EQ(log.ErrorLines(), std::vector<std::string>{"cannot save " + path});
    }
}

// Whatever stands at the temporary name: a link is replaced, never written
// through (its target keeps its bytes), and a folder fails the save with a
// line that names it, the previous file kept.
TEST(ProfileStreams, ALinkOrAFolderAtTheTemporaryName)
{
    for (const bool folder : {false, true})
    {
        SCOPED_TRACE(folder ? "a folder" : "a link");
        CaseLog log;
        TempFolder dir;
        const std::string path = dir / "profile";
        const std::string temporary = path + ".tmp";
        const std::string old = WithTrailer("the player's progress");
        WriteFile(path, old);
        WriteFile(dir / "elsewhere", "someone else's file");
        if (folder)
            std::filesystem::create_directory(temporary);
        else
            std::filesystem::create_symlink(dir / "elsewhere", temporary);
        ph::FileWriter* writer = OpenProfileWriter(path);
        EXPECT_EQ(writer->Write("new", 3), folder ? 0 : 3);
        writer->Release();
        EXPECT_EQ(ReadFile(dir / "elsewhere"), "someone else's file");
        EXPECT_EQ(ReadFile(path), folder ? old : WithTrailer("new"));
        EXPECT_EQ(std::filesystem::is_directory(temporary), folder);
        EXPECT_FALSE(std::filesystem::is_symlink(temporary));
        EXPECT_EQ(log.ErrorLines(), folder
                                        ? std::vector<std::string>{"cannot save " + path + " (the folder " +
                                                                   temporary + " is in the way)"}
                                        : std::vector<std::string>{});
    }
}

TEST(ReadString, RecordsAndBadLengths)
{
    CaseLog log;
    struct Case
    {
        std::string bytes;
        bool ok;
        const char* text;
        int position;
    };
    const Case cases[] = {
        {std::string("\x00\x00\x00\x00", 4), true, "", 4},
        {std::string("\x02\x00\x00\x00hiZ", 7), true, "hi", 6},
        // The text ends at its first NUL; the record's length still counts.
        {std::string("\x03\x00\x00\x00h\0i!", 8), true, "h", 7},
        {std::string("\xFF\xFF\xFF\xFFhi", 6), false, "unchanged", 4},
        {std::string("\x05\x00\x00\x00hi", 6), false, "unchanged", 4},
        {std::string("\xFF\xFF\xFF\x7Fhi", 6), false, "unchanged", 4},
        {std::string("\x01\x00", 2), false, "unchanged", 2},
    };
    for (const Case& c : cases)
    {
        ph::MemoryReader* reader = NewMemoryReader(c.bytes);
        std::string out = "unchanged";
        EXPECT_EQ(ph::ReadString(reader, out), c.ok) << c.text;
        EXPECT_EQ(out, c.text);
        if (c.ok)
        {
            EXPECT_EQ(reader->Tell(), c.position) << c.text;
        }
        reader->Release();
    }
    EXPECT_EQ(foundation_test::LinesAfterStart(log), std::vector<std::string>{});
}

TEST(ReadString, WriterStopsAtTheFirstNul)
{
    TempFolder dir;
    const std::string path = dir / "p";
    ph::IOutputStream* writer = ph::FileSystem::Instance()->OpenOutput(path, true);
    EXPECT_TRUE(ph::WriteProfileString(writer, std::string("ab\0cd", 5)));
    EXPECT_TRUE(ph::WriteProfileString(writer, ""));
    writer->Release();
    // The first record has length 2, not 5, and the empty string is a bare zero length: 4 + 2 + 4
    // = 10 bytes. No trailer follows, since SetChecksum was not called.
    EXPECT_EQ(ReadFile(path), std::string("\x02\x00\x00\x00"
                                          "ab\x00\x00\x00\x00",
                                          10));
}

std::vector<std::string> AllLines(ph::IInputStream* stream)
{
    std::vector<std::string> lines;
    std::string line;
    // The limit of 100 ends the loop if ReadLine should keep returning true at the end of a
    // stream.
    while (ph::ReadLine(stream, line) && lines.size() < 100)
        lines.push_back(line);
    return lines;
}

TEST(ReadLine, LinesFromFilesAndMemory)
{
    typedef std::vector<std::string> V;
    const std::string forty(40, 'x');
    const std::string thirtyOne(31, 'y');
    // "\r\n" counts as one line end and a lone '\r' or '\n' as another. An end at the very end of
    // the text adds no empty line, so "\n" gives one line and "" gives none. The long cases sit
    // around a 32-byte chunk: 31 characters put '\r' in its last byte, 40 spill into a second
    // chunk and 64 fill two exactly.
    const struct
    {
        std::string text;
        V lines;
    } cases[] = {
        {"a\r\nb", V{"a", "b"}},
        {"\n", V{""}},
        {"", V{}},
        {"abc", V{"abc"}},
        {"a\rb\n\nc\r", V{"a", "b", "", "c"}},
        {forty + "\nz", V{forty, "z"}},
        {std::string(64, 'q'), V{std::string(64, 'q')}},
        // A '\r' as the last byte of a chunk, followed by '\n' or by another byte.
        {thirtyOne + "\r\nnext", V{thirtyOne, "next"}},
        {thirtyOne + "\rx", V{thirtyOne, "x"}},
        {thirtyOne + "\r", V{thirtyOne}},
    };
    TempFolder dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ph::MemoryReader* memory = NewMemoryReader(c.text);
        EXPECT_EQ(AllLines(memory), c.lines);
        memory->Release();

        WriteFile(dir / "lines.txt", c.text);
        ph::FileReader* file = new ph::FileReader(dir / "lines.txt");
        EXPECT_EQ(AllLines(file), c.lines);
        file->Release();
    }
}

TEST(MemoryReader, ReadsAllOrNothingAndNeverWraps)
{
    ph::MemoryReader* reader = NewMemoryReader("abcdef");
    char buffer[8] = {};
    // Seek counts from the start of the data. The end itself, 6, is a valid position, but 7 is
    // not.
    EXPECT_TRUE(reader->Seek(6));
    EXPECT_FALSE(reader->Seek(7));
    EXPECT_FALSE(reader->Seek(-1));
    EXPECT_TRUE(reader->Seek(1));
    // In 32 bits, 1 + 0xFFFFFFFF wraps to 0 and would pass a check of position plus length against
    // the size. The read must give nothing and leave the stream at its end.
    EXPECT_EQ(reader->Read(buffer, 0xFFFFFFFFu), 0u);
    EXPECT_TRUE(reader->IsEOF());
    EXPECT_TRUE(reader->Seek(2));
    EXPECT_EQ(reader->Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_TRUE(reader->IsEOF());
    EXPECT_TRUE(reader->Seek(4));
    // Three bytes are asked for and two are left, so none are delivered, yet the position still
    // moves to the end.
    EXPECT_EQ(reader->Read(buffer, 3), 0u);
    EXPECT_EQ(reader->Tell(), 6);
    reader->Release();
}

TEST(Streams, WholeContentEndsWithAZeroByte)
{
    ph::MemoryReader* memory = NewMemoryReader("text");
    ASSERT_NE(memory->GetData(), nullptr);
    // The string comparison runs until a zero byte, so it holds only if one follows the four
    // characters. GetSize does not count that byte.
    EXPECT_STREQ(static_cast<const char*>(memory->GetData()), "text");
    EXPECT_EQ(memory->GetSize(), 4);
    memory->Release();

    TempFolder dir;
    WriteFile(dir / "f", "file");
    ph::FileReader* file = new ph::FileReader(dir / "f");
    ASSERT_NE(file->GetData(), nullptr);
    EXPECT_STREQ(static_cast<const char*>(file->GetData()), "file");
    file->Release();

    ph::MemoryReader* empty = NewMemoryReader("");
    // Empty content gives null and not a pointer to a lone zero byte, so callers must check before
    // using it.
    EXPECT_EQ(empty->GetData(), nullptr);
    EXPECT_EQ(empty->GetSize(), 0);
    empty->Release();
}

} // namespace
