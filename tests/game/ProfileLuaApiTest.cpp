// The game application's script functions that need no application object:
// profile streams written and read by scripts, the string vector and helpers,
// the element test and the link files.
#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "foundation/LuaApi.h"
#include "framework/scene/Element.h"
#include "framework/scene/ElementLuaApi.h"
#include "framework/scene/ObjectLuaApi.h"
#include "framework/shell/ApplicationWin32.h"
#include "game/RandomAnimationHelper.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A shell that notes every address it is asked to open, then refuses or
// opens it as the real one does (headless tests launch nothing).
class RecordingShell : public wf::ApplicationWin32
{
public:
    // The address is noted before the base class decides about it, so an address that the base
    // then refuses still counts as having reached the shell. The link file test relies on this for
    // its refused addresses.
    void OpenURL(const ph::string& url) override
    {
        opened.push_back(url);
        wf::ApplicationWin32::OpenURL(url);
    }
    // In the order of the calls, duplicates included. It is cleared by the test itself between
    // cases.
    std::vector<std::string> opened;
};

// Binary mode matters here: profiles hold arbitrary bytes, and text mode would change line ends on
// Windows. A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// bytes are on hand before a script opens the file. The folder has to exist, since a stream
// creates none.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the bytes a whole profile must have: the records followed by their CRC-32, least
// significant byte first. A checksum of 0x12345678 would be appended as 78 56 34 12.
std::string WithTrailer(const std::string& bytes)
{
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    std::string trailer(4, '\0');
    for (int i = 0; i < 4; ++i)
        trailer[i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes + trailer;
}

// A number, "ab", the pair ("k", 2.5), a text cut at its NUL and an empty text.
const std::string kSampleRecords = std::string("\x00\x00\x80\x3F"
                                               "\x02\x00\x00\x00"
                                               "ab"
                                               "\x01\x00\x00\x00"
                                               "k"
                                               "\x00\x00\x20\x40"
                                               "\x01\x00\x00\x00"
                                               "x"
                                               "\x00\x00\x00\x00",
                                               28);

// The per-user and the game folder lie side by side under one scratch root. A test can therefore
// tell which of the two a function used, and a name such as ../victim.dat leads to a place the
// test can inspect. Scripts run in the Lua state of the base fixture, so their globals last from
// one Require to the next within a test.
class ProfileLuaApiTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        Open({RegisterObjectLuaApi, RegisterMorvexAppLuaApi});
        root = scratch.Path();
        // The slash at the end is needed, because the tests append file names to both folders
        // directly.
        userFolder = root + "user/";
        gameFolder = root + "game/";
        fs::create_directories(userFolder);
        fs::create_directories(gameFolder);
        shell.SetUserDataPath(userFolder);
        // The global points at a member of this fixture, so it may not outlive the test.
        EngineContext::shell = &shell;
        ph::FileSystem::Instance()->SetBasePath(gameFolder);
    }

    // Runs before the members are destroyed, which keeps the global from pointing at a dead shell.
    // A test that has already set it to null loses nothing by the second assignment.
    void TearDown() override { EngineContext::shell = nullptr; }

    // Looks for the text anywhere in a line and in all lines held so far, so a message from an
    // earlier step also counts. Where that matters, tests note the line count first and look only
    // at what follows.
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : log.Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Writes the records of kSampleRecords and releases the stream, which puts the file in place.
    // The name is pasted between single quotes in the script, so it must hold no quote or
    // backslash. The doubled backslash reaches Lua as the escape for a NUL inside the text.
    void WriteSample(const std::string& name)
    {
        Require("local s = CreateProfileSerializer('" + name +
                "')\n"
                "s:WriteNumber(1.0); s:WriteString('ab'); s:SerializePair('k', 2.5)\n"
                "s:WriteString('x\\0y'); s:WriteString('')\n"
                "s:Release()");
    }

    // Addresses that pass the shell's checks must not reach a real browser.
    testing_support::ScopedEnv headless{"MORVEX_HEADLESS", "1"};
    // Holds the per-user and the game folder.
    testing_support::TempFolder scratch;
    // Declared after headless, so the variable is set up before the shell is constructed and
    // outlasts it.
    RecordingShell shell;
    std::string root;
    // GetProfilePath is expected to give exactly this text followed by the name, so its spelling
    // matters and not just the folder it leads to.
    std::string userFolder;
    std::string gameFolder;
};

TEST_F(ProfileLuaApiTest, ScriptRecordsAreWrittenExactlyAndTheTrailerOnRelease)
{
    // The stream is a script global, not a local, so that it stays open after this call and the
    // file can be looked for before the release.
    Require("s = CreateProfileSerializer('save.dat')\n"
            "s:WriteNumber(1.0); s:WriteString('ab'); s:SerializePair('k', 2.5)\n"
            "s:WriteString('x\\0y'); s:WriteString('')");
    // Until the script releases the stream, the profile is not in place.
    EXPECT_FALSE(fs::exists(userFolder + "save.dat"));
    Require("s:Release(); s = nil");
    // A number takes 4 bytes and a text a 4-byte length plus its characters: 4 + 6 + 5 + 4 + 5 + 4
    // = 28 bytes of records, and the trailer makes it 32.
    EXPECT_EQ(ReadBytes(userFolder + "save.dat"), WithTrailer(kSampleRecords));

    // The pair leaves no mark of its own in the file, so it is read back as a text and then a
    // number. The check comes after the last record. The number read after it is dropped, and the
    // two reads that follow must give an empty text and 0.
    Require("r = CreateProfileDeserializer('save.dat')\n"
            "n = r:ReadNumber(); t = r:ReadString(); k = r:ReadString(); v = r:ReadNumber()\n"
            "x = r:ReadString(); e = r:ReadString(); ok = r:testCheckSum()\n"
            "r:ReadNumber(); past = r:ReadString(); pastNumber = r:ReadNumber()\n"
            "r:Release(); r = nil");
    // Text gives a value as the script would print it, so the 1.0 that was written shows as 1.
    EXPECT_EQ(Text("n"), "1");
    EXPECT_EQ(Text("t"), "ab");
    EXPECT_EQ(Text("k"), "k");
    EXPECT_EQ(Text("v"), "2.5");
    // The script wrote three characters, x, NUL and y; the record ends at the NUL, and the y is
    // lost.
    EXPECT_EQ(Text("x"), "x");
    EXPECT_EQ(Text("e"), "");
    EXPECT_EQ(Text("ok"), "true");
    EXPECT_EQ(Text("past"), "");
    EXPECT_EQ(Text("pastNumber"), "0");
}

// The check has to cover the whole file wherever the reader stands, and must not move it: after
// one number has been read, the next text is still the second record.
TEST_F(ProfileLuaApiTest, AnyChangedByteFailsTheChecksumWhichLeavesTheReaderInPlace)
{
    WriteSample("save.dat");
    Require("r = CreateProfileDeserializer('save.dat'); r:ReadNumber()\n"
            "ok = r:testCheckSum(); t = r:ReadString(); r:Release()");
    EXPECT_EQ(Text("ok"), "true");
    EXPECT_EQ(Text("t"), "ab");

    const std::string good = ReadBytes(userFolder + "save.dat");
    // In the 32-byte sample these are the first byte of the first number, the b of "ab" (4 + 4 +
    // 1), the "k" (10 + 4) and the last byte of the trailer. The casts give the braced list a
    // single type, which the loop needs to deduce it.
    for (size_t offset : {size_t(0), size_t(9), size_t(14), good.size() - 1})
    {
        std::string bad = good;
        // Flipping one bit guarantees a different byte, and a CRC-32 detects every single-bit
        // change.
        bad[offset] ^= 0x10;
        WriteBytes(userFolder + "bad.dat", bad);
        Require("r = CreateProfileDeserializer('bad.dat'); ok = r:testCheckSum(); r:Release()");
        EXPECT_EQ(Text("ok"), "false") << "byte " << offset;
    }

    // A serializer that wrote nothing leaves an empty file without trailer,
    // which passes the check.
    Require(
        "CreateProfileSerializer('empty.dat'):Release()\n"
        "r = CreateProfileDeserializer('empty.dat'); ok = r:testCheckSum(); s = r:ReadString(); r:Release()");
    // ReadBytes alone would give the same for a missing file; that the script could call methods
    // on the reader shows the file is there.
    EXPECT_EQ(ReadBytes(userFolder + "empty.dat"), "");
    EXPECT_EQ(Text("ok"), "true");
    EXPECT_EQ(Text("s"), "");
}

// Scripts read strings until they get "": a read past the last record, or of
// a record that cannot be whole, gives "" and reports nothing.
TEST_F(ProfileLuaApiTest, MalformedProfilesReadAsEmptyRecords)
{
    struct Case
    {
        const char* what;
        // A string with an explicit size, because a plain literal would end at its first NUL and
        // the case would lose bytes.
        std::string bytes;
    };
    // The first two are too short to hold a 4-byte length, the others announce a length that the
    // bytes after it cannot meet. For the huge one, adding the length to a read position in 32-bit
    // signed arithmetic would overflow, so a bounds check has to compare against the bytes that
    // remain.
    const Case cases[] = {
        {"two bytes", std::string("\x01\x02", 2)},
        {"three bytes", "abc"},
        {"negative length", std::string("\xFF\xFF\xFF\xFF"
                                        "abcd",
                                        8)},
        {"most negative length", std::string("\x00\x00\x00\x80", 4)},
        {"huge length", std::string("\xFF\xFF\xFF\x7F"
                                    "a",
                                    5)},
        {"length beyond the end", std::string("\x0A\x00\x00\x00"
                                              "abc",
                                              7)},
    };
    for (const Case& c : cases)
    {
        WriteBytes(userFolder + "broken.dat", c.bytes);
        // The results of the reads after the check are not compared in this loop; they have to run
        // without a script error on a reader that has already met a broken record.
        Require("r = CreateProfileDeserializer('broken.dat')\n"
                "s = r:ReadString(); ok = r:testCheckSum(); r:ReadString(); n = r:ReadNumber()\n"
                "r:Release(); r = nil");
        EXPECT_EQ(Text("s"), "") << c.what;
        // A file of two or three bytes fails the check, unlike a file of no bytes, which passes
        // it.
        EXPECT_EQ(Text("ok"), "false") << c.what;
    }
    // Nothing left after the short files' reads: a number there reads as 0.
    WriteBytes(userFolder + "broken.dat", std::string("\x01\x02", 2));
    Require("r = CreateProfileDeserializer('broken.dat'); r:ReadString(); n = r:ReadNumber(); r:Release()");
    EXPECT_EQ(Text("n"), "0");
    // The trailer of a whole profile, read as a string record, is no error either.
    WriteSample("save.dat");
    // The reads do not follow the record types. After "ab" and "k" the third one takes the four
    // bytes of 2.5 as a length, which is far more than the file holds.
    Require("r = CreateProfileDeserializer('save.dat'); r:ReadNumber()\n"
            "for i = 1, 5 do last = r:ReadString() end; r:Release()");
    EXPECT_EQ(Text("last"), "");
    // Checked once at the end, so it covers every case above: a broken profile is a normal result
    // for a script and not an error in the log.
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>{});
}

TEST_F(ProfileLuaApiTest, NamesThatLeaveThePerUserFolderAreRefused)
{
    // Lies directly above the per-user folder, where "../victim.dat" would arrive if it were
    // followed.
    const std::string victim = root + "victim.dat";
    WriteBytes(victim, "keep");
    // Climbing out with either kind of slash or after entering a sub-folder, an absolute path, a
    // drive prefix, and three names that stand for no file inside the folder: the empty one, the
    // parent and, through "sub/..", the folder itself.
    const std::string names[] = {"../victim.dat",
                                 "..\\victim.dat",
                                 "sub/../../victim.dat",
                                 root + "victim.dat",
                                 "C:victim.dat",
                                 "",
                                 "..",
                                 "sub/.."};
    for (const std::string& name : names)
    {
        // Only the lines after this count belong to the name under test.
        const size_t before = log.Lines().size();
        // Passed as a global and not pasted into the script text, where Lua would take the
        // backslash in "..\victim.dat" for an escape.
        luabind::globals(L)["name"] = name;
        // For a refused name the reader is nil, but the serializer is still an object, so a script
        // that saves without checking runs on and its writes go nowhere.
        Require("DeleteProfileFile(name)\n"
                "r = CreateProfileDeserializer(name)\n"
                "local s = CreateProfileSerializer(name); s:WriteString('gone'); s:SerializePair('k', 1); "
                "s:Release()\n"
                "path = GetProfilePath(name)");
        EXPECT_EQ(Text("r"), "nil") << name;
        EXPECT_EQ(Text("path"), "") << name;
        EXPECT_EQ(ReadBytes(victim), "keep") << name;
        const std::vector<std::string> errors = log.ErrorLines(before);
        // One error for each of the four functions given the name; the writes and the release add
        // none. It is an assertion because the next line reads the first entry.
        ASSERT_EQ(errors.size(), 4u) << name;
        EXPECT_EQ(errors[0].find("Profile name refused"), 0u) << name;
    }
    // The two folders and victim.dat: nothing was created next to them under some altered name.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 3);
    EXPECT_TRUE(fs::is_empty(userFolder));

    // Dots inside a name and sub-folders of the per-user folder are fine, and
    // the path a script is given is the file the streams wrote.
    fs::create_directories(userFolder + "slots");
    // Two dots are refused only where they form a whole part of the path, so "a..b.dat" is an
    // ordinary name.
    Require("local s = CreateProfileSerializer('slots/a..b.dat'); s:WriteNumber(1); s:Release()\n"
            "path = GetProfilePath('slots/a..b.dat')");
    // Four bytes for the number and four for the trailer.
    EXPECT_EQ(ReadBytes(userFolder + "slots/a..b.dat").size(), 8u);
    EXPECT_EQ(Text("path"), userFolder + "slots/a..b.dat");
}

TEST_F(ProfileLuaApiTest, MissingFilesFoldersAndDeletion)
{
    // Deleting a file that is not there must not raise a script error.
    Require("missing = CreateProfileDeserializer('none.dat'); DeleteProfileFile('none.dat')");
    EXPECT_EQ(Text("missing"), "nil");
    EXPECT_TRUE(Logged("file not found "));

    WriteSample("old.dat");
    ASSERT_TRUE(fs::exists(userFolder + "old.dat"));
    // A name with .tmp added belongs to the same profile, so deletion has to take both files.
    WriteBytes(userFolder + "old.dat.tmp", "left by a save that was killed");
    Require("DeleteProfileFile('old.dat')");
    EXPECT_FALSE(fs::exists(userFolder + "old.dat"));
    EXPECT_FALSE(fs::exists(userFolder + "old.dat.tmp"));
    // The temporary file has to go even when there is no finished profile beside it.
    WriteBytes(userFolder + "only.dat.tmp", "x");
    Require("DeleteProfileFile('only.dat')");
    EXPECT_FALSE(fs::exists(userFolder + "only.dat.tmp"));

    // A file that cannot be created takes the script's writes without a fault.
    Require("local s = CreateProfileSerializer('no-such-folder/save.dat'); s:WriteNumber(1); s:Release()");
    EXPECT_TRUE(Logged("Cannot create the profile file " + userFolder + "no-such-folder/save.dat"));
    // The missing folder is not created on the script's behalf.
    EXPECT_FALSE(fs::exists(userFolder + "no-such-folder"));

    // Without a per-user folder nothing lands in the working folder.
    EngineContext::shell = nullptr;
    Require("r = CreateProfileDeserializer('save.dat')\n"
            "local s = CreateProfileSerializer('orphan.dat'); s:WriteNumber(1); s:Release()");
    EXPECT_EQ(Text("r"), "nil");
    EXPECT_TRUE(Logged("No per-user folder for the profile file orphan.dat"));
    // A bare name, so this looks in the working folder of the test program.
    EXPECT_FALSE(fs::exists("orphan.dat"));

    // FileExists looks in the game's folder, not the per-user one.
    fs::create_directories(gameFolder + "data");
    // The shell is still null here, so FileExists has to manage with the base path given to the
    // file system in SetUp.
    WriteBytes(gameFolder + "data/here.txt", "x");
    EXPECT_EQ(Text("FileExists('data/here.txt')"), "true");
    EXPECT_EQ(Text("FileExists('data/gone.txt')"), "false");
    // A folder does not count as a file.
    EXPECT_EQ(Text("FileExists('data')"), "false");
}

TEST_F(ProfileLuaApiTest, StringVectorAndStringHelpers)
{
    // Indices start at 0, so erase(1) takes out the b and leaves a and c. The calls on the last
    // line all lie outside the two entries and must change nothing; 0/0 is NaN in Lua, for which
    // every ordered comparison is false, so a test for "too large" alone would let it through.
    Require("v = ExplodeString('one,two', ',')\n"
            "w = vector_string(); w:push_back('a'); w:push_back('b'); w:push_back('c'); w:erase(1)\n"
            "joined = w:get(0) .. w:get(1); copy = w:get(0)\n"
            "outside = w:get(2); w:erase(2); w:erase(-1); w:erase(0/0)");
    EXPECT_EQ(Text("v:size()"), "2");
    EXPECT_EQ(Text("v:get(0) .. '|' .. v:get(1)"), "one|two");
    EXPECT_EQ(Text("joined"), "ac");
    EXPECT_EQ(Text("w:size()"), "2");
    EXPECT_EQ(Text("outside"), "");
    EXPECT_TRUE(Logged("vector_string:get: index 2 is not below the size 2"));
    // The index is logged as the script gave it, not wrapped round to a huge unsigned number.
    EXPECT_TRUE(Logged("vector_string:erase: index -1 is not below the size 2"));
    EXPECT_EQ(Text("vector_string():size()"), "0");

    EXPECT_EQ(Text("CaseInsensitiveCompare('Morvex Save', 'mORVEX sAVE')"), "true");
    // A text that is only the beginning of the other is not equal to it.
    EXPECT_EQ(Text("CaseInsensitiveCompare('abc', 'abcd')"), "false");
    EXPECT_EQ(Text("CaseInsensitiveCompare('abc', 'abd')"), "false");
}

TEST_F(ProfileLuaApiTest, OnlyElementsAreElements)
{
    // luabind needs a base class registered before the classes derived from it, so the order goes
    // from general to special, on top of the object registration made in SetUp.
    RegisterCompositeObjectLuaApi(L);
    RegisterElementLuaApi(L);
    RegisterRandomAnimationHelperLuaApi(L);
    ph::Pointer<wf::Element> element(new wf::Element(), ph::Adopt);
    ph::Pointer<RandomAnimationHelper> derived(new RandomAnimationHelper(), ph::Adopt);
    luabind::globals(L)["element"] = element.get();
    luabind::globals(L)["derived"] = derived.get();
    // The element's own address as a light userdata must not pass for it.
    lua_pushlightuserdata(L, element.get());
    lua_setglobal(L, "light");
    Require("stream = CreateProfileSerializer('s.dat')");

    EXPECT_EQ(Text("IsThisElement(element)"), "true");
    EXPECT_EQ(Text("IsThisElement(derived)"), "true");
    // Covers plain values, a table, a function and objects of other registered classes. Each must
    // give false, not a script error.
    for (const char* value : {"1", "'text'", "nil", "{}", "light", "stream", "vector_string()", "print"})
        EXPECT_EQ(Text(std::string("IsThisElement(") + value + ")"), "false") << value;
    Require("stream:Release(); stream = nil");
}

TEST_F(ProfileLuaApiTest, LinkFilesOpenTheirFirstLineAsAWebAddress)
{
    // Only the first line counts, and its carriage return must not become part of the address.
    WriteBytes(gameFolder + "survey_link.txt", "https://example.org/survey\r\nhttps://example.org/other\r\n");
    Require("OpenSurveyURL()");
    ASSERT_EQ(shell.opened, std::vector<std::string>{"https://example.org/survey"});

    struct Case
    {
        const char* content; // null: no file
        // Null when the shell must not be called at all.
        const char* reachesShell;
        // Null when the log is not examined for this case.
        const char* logged;
    };
    // There are three outcomes. A well-formed line goes to the shell, which itself refuses what is
    // not a web address; a control character stops the line before the shell; and an empty first
    // line does nothing.
    const Case cases[] = {
        {"http://example.org/demo", "http://example.org/demo", nullptr},
        {"file:///etc/passwd\n", "file:///etc/passwd", "Not opening address file:///etc/passwd:"},
        {"calc.exe", "calc.exe", "Not opening address calc.exe:"},
        {"https://example.org/\x01x\n", nullptr, "Not opening the address of demo_link.txt"},
        {"", nullptr, nullptr},
        {"\n", nullptr, nullptr},
        {nullptr, nullptr, "file not found demo_link.txt"},
    };
    for (const Case& c : cases)
    {
        shell.opened.clear();
        // Takes away the file of the previous case, so that the case without content really runs
        // without a file. Removing a missing file is no error.
        fs::remove(gameFolder + "demo_link.txt");
        if (c.content)
            WriteBytes(gameFolder + "demo_link.txt", c.content);
        const size_t before = log.Lines().size();
        Require("OpenDemoURL()");
        const std::vector<std::string> expected =
            c.reachesShell ? std::vector<std::string>{c.reachesShell} : std::vector<std::string>{};
        EXPECT_EQ(shell.opened, expected) << (c.content ? c.content : "(none)");
        const std::vector<std::string> lines = log.Lines();
        bool found = false;
        // Starts at the count taken before the call, so that a message from an earlier case cannot
        // satisfy this one.
        for (size_t i = before; i < lines.size(); ++i)
            found = found || (c.logged && lines[i].find(c.logged) != std::string::npos);
        EXPECT_EQ(found, c.logged != nullptr) << (c.content ? c.content : "(none)");
    }
}

} // namespace
