/*
 * Drives the one ph::FileSystem instance through name resolution, disk input and output, and zip
 * mounting, with real files in a private temporary folder. The fixture points the instance at that
 * folder before each test and afterwards unmounts and clears the base path, because the instance
 * outlives the test. Streams from OpenInput arrive with a reference that Content drops, while
 * refusals show up as null pointers and as lines in the captured log.
 */
#include "foundation/FileSystem.h"
#include "foundation/Streams.h"
#include "tests/foundation/FoundationTestSupport.h"
#include "tests/support/TestLog.h"
#include "tests/support/ZipFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using foundation_test::MakeZip;
using foundation_test::ReadFile;
using foundation_test::TempFolder;
using foundation_test::WriteFile;
using foundation_test::ZipWithPassword;

// The whole content of a stream the file system returned (released here), or
// "<null>".
std::string Content(ph::IInputStream* stream)
{
    if (!stream)
        return "<null>";
    std::string text(static_cast<size_t>(stream->GetSize()), '\0');
    // An empty stream skips the read and gives "", which stays distinct from the "<null>" of a
    // failed open.
    if (!text.empty())
        stream->Read(&text[0], static_cast<unsigned>(text.size()));
    stream->Release();
    return text;
}

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The verbosity is static state that another test may have lowered; at 0 the error lines
        // these tests compare are written.
        EngineContext::logVerbosity = 0;
        files = ph::FileSystem::Instance();
        files->SetBasePath(dir.Path());
    }
    void TearDown() override
    {
        // An archive left mounted would answer all input of the next test, and the base path would
        // name a folder that goes away with this fixture.
        files->UnmountArchive();
        files->SetBasePath("");
    }

    std::vector<std::string> LoggedLines() const { return foundation_test::LinesAfterStart(log); }

    testing_support::TestLog log;
    TempFolder dir;
    ph::FileSystem* files = nullptr;
};

TEST_F(FileSystemTest, NamesJoinTheBaseFolderUnlessAbsolute)
{
    // The base and the name are joined as plain text: "d/" + "x" is "d/x" but "nosep" + "x" is
    // "nosepx", so whoever sets the base supplies its separator. A second argument of true leaves
    // the base out.
    files->SetBasePath("d/");
    EXPECT_EQ(files->ResolvePath("x"), "d/x");
    EXPECT_EQ(files->ResolvePath("x", true), "x");
    files->SetBasePath("nosep");
    EXPECT_EQ(files->ResolvePath("x"), "nosepx");
}

TEST_F(FileSystemTest, NamesResolveAsOnWindows)
{
    WriteFile(dir / "Data/Sub/File.TXT", "content");
    EXPECT_EQ(files->ResolvePath("Data/Sub/File.TXT"), dir / "Data/Sub/File.TXT");
    // Backslashes count as separators and every part is matched ignoring case, yet the result
    // carries the spelling found on the disk.
    EXPECT_EQ(files->ResolvePath("data\\sub\\file.txt"), dir / "Data/Sub/File.TXT");
    EXPECT_EQ(files->ResolvePath("DATA/sub/FILE.txt"), dir / "Data/Sub/File.TXT");
    EXPECT_TRUE(files->Exists("data/SUB/file.txt"));
    EXPECT_EQ(Content(files->OpenInput("data\\Sub\\file.txt")), "content");
    // A missing file keeps the resolved folders and the name as written.
    EXPECT_EQ(files->ResolvePath("data/sub/New.txt"), dir / "Data/Sub/New.txt");
    EXPECT_EQ(files->ResolvePath("nothere/x.txt"), dir / "nothere/x.txt");
}

TEST_F(FileSystemTest, AnExactNameWinsOverOthersOfDifferentCase)
{
    // The two names differ only in case, so this needs a case-sensitive file system. For "A.TXT"
    // both are candidates, and "A.txt" is the smaller because 'A' (65) sorts before 'a' (97).
    WriteFile(dir / "a.txt", "lower");
    WriteFile(dir / "A.txt", "upper");
    EXPECT_EQ(Content(files->OpenInput("a.txt")), "lower");
    EXPECT_EQ(Content(files->OpenInput("A.txt")), "upper");
    // Neither matches exactly: the smallest name is taken, whatever the folder's order.
    EXPECT_EQ(Content(files->OpenInput("A.TXT")), "upper");
}

TEST_F(FileSystemTest, OutputGoesIntoTheFolderThatMatchesIgnoringCase)
{
    std::filesystem::create_directories(dir / "Saves");
    ph::IOutputStream* out = files->OpenOutput("saves\\slot1");
    EXPECT_EQ(out->Write("abc", 3), 3);
    // The writer must be released before the file is read back: the content appears under its
    // final name only when the writer closes.
    out->Release();
    EXPECT_EQ(ReadFile(dir / "Saves/slot1"), "abc");
    files->Remove("SAVES/SLOT1");
    EXPECT_FALSE(std::filesystem::exists(dir / "Saves/slot1"));
}

TEST_F(FileSystemTest, AMissingFileLogsOneLineWithTheCallersName)
{
    EXPECT_EQ(files->OpenInput("missing/File.txt"), nullptr);
    // The line repeats the name the caller passed, without the base folder joined to it.
    EXPECT_EQ(LoggedLines(), (std::vector<std::string>{"ERROR: file not found missing/File.txt"}));
    EXPECT_FALSE(files->Exists("missing/File.txt"));
    files->Remove("missing/File.txt");
}

TEST_F(FileSystemTest, AFolderIsNotAFile)
{
    std::filesystem::create_directories(dir / "folder");
    EXPECT_FALSE(files->Exists("folder"));
    EXPECT_EQ(files->OpenInput("folder"), nullptr);
    EXPECT_EQ(files->OpenInput(""), nullptr); // the base folder itself
    // Just the two failed opens are logged; Exists answered false without a line. The empty name
    // still gets its line, which ends in a space.
    EXPECT_EQ(LoggedLines(),
              (std::vector<std::string>{"ERROR: file not found folder", "ERROR: file not found "}));
    files->Remove("folder");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

TEST_F(FileSystemTest, MountedArchiveServesEveryInputIgnoringCaseAndSeparators)
{
    ASSERT_TRUE(
        MakeZip(dir / "pack.zip",
                {{"Data/Info.txt", "inside"}, {"empty.txt", ""}, {"big.bin", std::string(70000, 'z')}}));
    // This file is on the disk but not in the archive, so it shows which of the two answers a
    // request.
    WriteFile(dir / "loose.txt", "on disk");
    ASSERT_TRUE(files->MountArchive("pack.zip", "", false));
    EXPECT_TRUE(files->IsArchiveMounted());

    EXPECT_EQ(Content(files->OpenInput("data\\INFO.txt")), "inside");
    EXPECT_EQ(Content(files->OpenInput("big.bin")), std::string(70000, 'z'));
    // An empty entry opens as an empty stream.
    EXPECT_EQ(Content(files->OpenInput("empty.txt")), "");
    // While mounted, input comes from the archive only; a missing entry is silent.
    EXPECT_EQ(files->OpenInput("loose.txt"), nullptr);
    // A 300-character name is an ordinary miss: null, and no log line.
    EXPECT_EQ(files->OpenInput(std::string(300, 'n')), nullptr);
    EXPECT_TRUE(LoggedLines().empty());
    // Exists and output stay on the disk.
    EXPECT_TRUE(files->Exists("loose.txt"));
    EXPECT_FALSE(files->Exists("Data/Info.txt"));

    files->UnmountArchive();
    EXPECT_FALSE(files->IsArchiveMounted());
    EXPECT_EQ(Content(files->OpenInput("loose.txt")), "on disk");
}

TEST_F(FileSystemTest, PasswordAndNestedArchive)
{
    // The nested archive "pack.zip" holds, encrypted with the reversed
    // password, an entry "pack.zip": the archive that gets mounted, whose
    // entries are encrypted with the password itself.
    WriteFile(dir / "inner/a.txt", "first");
    WriteFile(dir / "inner/Sub/B.txt", std::string(5000, 'b'));
    // The inner archive has to exist before the next call can pack it. Both calls name their files
    // relative to the "inner" folder, hence "../pack.zip" for the outer one.
    ASSERT_TRUE(ZipWithPassword(dir / "inner", "pack.zip", "pw123", "a.txt Sub/B.txt"));
    ASSERT_TRUE(ZipWithPassword(dir / "inner", "../pack.zip", "321wp", "pack.zip"));

    // With true, the outer archive is opened with "321wp", its entry of the same name is taken
    // out, and that one is mounted with "pw123".
    ASSERT_TRUE(files->MountArchive("pack.zip", "pw123", true));
    EXPECT_EQ(Content(files->OpenInput("A.TXT")), "first");
    EXPECT_EQ(Content(files->OpenInput("sub\\b.txt")), std::string(5000, 'b'));
    EXPECT_TRUE(LoggedLines().empty());

    // The inner archive itself, mounted directly, needs the password as given.
    files->SetBasePath(dir / "inner/");
    // Mounting succeeds even with a wrong password, because the password first matters when an
    // entry is read.
    ASSERT_TRUE(files->MountArchive("pack.zip", "wrong", false));
    EXPECT_EQ(files->OpenInput("a.txt"), nullptr);
    ASSERT_TRUE(files->MountArchive("pack.zip", "", false));
    EXPECT_EQ(files->OpenInput("a.txt"), nullptr);
    // A wrong password is caught by the check byte, or (1 time in 256) by the
    // inflate or the CRC that follow it.
    const std::vector<std::string> lines = LoggedLines();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 tests for a prefix; the reason after it is left open because it
    // depends on which check caught the password.
    EXPECT_EQ(lines[0].rfind("ERROR: zip entry a.txt: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "ERROR: zip entry a.txt: needs a password");
    ASSERT_TRUE(files->MountArchive("pack.zip", "pw123", false));
    EXPECT_EQ(Content(files->OpenInput("a.txt")), "first");
}

TEST_F(FileSystemTest, EncryptedEntryCheckedByItsCrc)
{
    WriteFile(dir / "crc.zip",
              foundation_test::EncryptedStoredZip("Note.txt", "checked by the CRC byte", "key"));
    ASSERT_TRUE(files->MountArchive("crc.zip", "key", false));
    EXPECT_EQ(Content(files->OpenInput("note.txt")), "checked by the CRC byte");
    // One wrong letter in the key leaves the mount working and makes the open return null.
    ASSERT_TRUE(files->MountArchive("crc.zip", "kex", false));
    EXPECT_EQ(files->OpenInput("note.txt"), nullptr);
}

TEST_F(FileSystemTest, ASecondMountReplacesTheFirst)
{
    ASSERT_TRUE(MakeZip(dir / "one.zip", {{"one.txt", "1"}}));
    ASSERT_TRUE(MakeZip(dir / "two.zip", {{"two.txt", "2"}}));
    ASSERT_TRUE(files->MountArchive("one.zip", "", false));
    ASSERT_TRUE(files->MountArchive("two.zip", "", false));
    // Mounting again without unmounting drops the first archive; the two are not searched in turn.
    EXPECT_EQ(files->OpenInput("one.txt"), nullptr);
    EXPECT_EQ(Content(files->OpenInput("two.txt")), "2");
    // A failed mount also discards the archive mounted before it, so input goes back to the disk.
    EXPECT_FALSE(files->MountArchive("none.zip", "", false));
    EXPECT_FALSE(files->IsArchiveMounted());
    EXPECT_FALSE(files->MountArchive("one.zip", "", true)); // no entry "one.zip" inside
}

TEST_F(FileSystemTest, DamagedEntryIsRefusedWithALogLine)
{
    const std::string text = "stored text that will be damaged";
    // Level 0 stores the text uncompressed, which is why it can be found in the archive's bytes
    // and changed there.
    ASSERT_TRUE(MakeZip(dir / "bad.zip", {{"t.txt", text}}, 0));
    std::string bytes = ReadFile(dir / "bad.zip");
    const size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos);
    // "stored" becomes "sto#ed". Length and headers stay valid, so the CRC is what gives the
    // damage away.
    bytes[at + 3] = '#';
    WriteFile(dir / "bad.zip", bytes);
    ASSERT_TRUE(files->MountArchive("bad.zip", "", false));
    EXPECT_EQ(files->OpenInput("t.txt"), nullptr);
    EXPECT_EQ(LoggedLines(), (std::vector<std::string>{"ERROR: zip entry t.txt: CRC error"}));
}

} // namespace
