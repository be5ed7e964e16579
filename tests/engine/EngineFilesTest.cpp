// Ini access, resources and packs, file enumeration, random numbers, the
// snapshot's file name and the dormant sound layer.
#include "tests/support/EngineTestSupport.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestLog.h"
#include "tests/support/ZipFixtures.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine_test;

namespace
{

class EngineFiles : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        folder = scratch.Path();
        eng->System_SetStateString(ENG_APPPATH, folder.c_str());
    }

    // Binary mode keeps line ends and zero bytes exactly as given. Subfolders are not created
    // here; a test makes them first.
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(folder + name, std::ios::binary);
        out << bytes;
    }

    // A missing file reads as an empty string, just as an empty file does.
    std::string Read(const std::string& name)
    {
        std::ifstream in(folder + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Returns "<null>" for a failed load, which keeps it apart from an empty resource. The copy is
    // made by size, so zero bytes survive, and the engine's buffer is freed before returning.
    std::string Loaded(const char* name)
    {
        uint32_t size = 0;
        void* data = eng->Resource_Load(name, &size);
        if (!data)
            return "<null>";
        std::string s(static_cast<char*>(data), size);
        eng->Resource_Free(data);
        return s;
    }

    testing_support::TempFolder scratch;
    std::string folder;
};

// Holds one case of each kind: a comment, a quoted value, blanks around key and value, an empty
// value, a number with trailing letters, and one key in two sections.
const char* const kIni = "; settings\r\n"
                         "[SYSTEM]\r\n"
                         "Title = \"My Game\"\r\n"
                         "Screen_width=1280\r\n"
                         "  windowed =  1  \r\n"
                         "Empty=\r\n"
                         "Junk=12abc\r\n"
                         "\r\n"
                         "[Other]\r\n"
                         "Screen_width=99\r\n";

TEST_F(EngineFiles, IniReadsWithWindowsRules)
{
    Write("app.ini", kIni);
    eng->System_SetStateString(ENG_INIFILE, "app.ini");
    EXPECT_EQ(eng->Ini_GetInt("SYSTEM", "Screen_width", 1920), 1280);
    EXPECT_EQ(eng->Ini_GetInt("system", "WINDOWED", 0), 1) << "case and blanks do not matter";
    EXPECT_EQ(eng->Ini_GetInt("SYSTEM", "Empty", 77), 77) << "an empty value gives the default";
    // Digits are read up to the first other character, so "12abc" gives 12 and not the default.
    EXPECT_EQ(eng->Ini_GetInt("SYSTEM", "Junk", 5), 12);
    EXPECT_EQ(eng->Ini_GetInt("SYSTEM", "Missing", 1080), 1080);
    EXPECT_EQ(eng->Ini_GetInt("Nowhere", "Screen_width", 3), 3);
    EXPECT_EQ(eng->Ini_GetInt("Other", "Screen_width", 3), 99);
    EXPECT_STREQ(eng->Ini_GetString("SYSTEM", "Title", "x"), "My Game");
    // Unlike the integer read above, a string read takes an empty value as found and does not use
    // the default.
    EXPECT_STREQ(eng->Ini_GetString("SYSTEM", "Empty", "x"), "");
    EXPECT_STREQ(eng->Ini_GetString("SYSTEM", "Nope", "fallback"), "fallback");
    EXPECT_FLOAT_EQ(eng->Ini_GetFloat("SYSTEM", "Screen_width", 0), 1280.0f);
}

TEST_F(EngineFiles, IniWritesLeaveEveryOtherByteAlone)
{
    Write("app.ini", kIni);
    eng->System_SetStateString(ENG_INIFILE, "app.ini");
    // Replaces the whole line "  windowed =  1  " where it stands, with the key spelt as the
    // caller gave it.
    eng->Ini_SetInt("SYSTEM", "Windowed", 0);
    // A new key goes after the last entry of its section, ahead of the blank line that separates
    // it from the next.
    eng->Ini_SetInt("SYSTEM", "Volume", 80);
    // An unknown section is added at the end of the file, with no blank line before it.
    eng->Ini_SetString("Audio", "Device", "default");
    eng->Ini_SetFloat("Other", "Gamma", 1.5f);
    EXPECT_EQ(Read("app.ini"), "; settings\r\n"
                               "[SYSTEM]\r\n"
                               "Title = \"My Game\"\r\n"
                               "Screen_width=1280\r\n"
                               "Windowed=0\r\n"
                               "Empty=\r\n"
                               "Junk=12abc\r\n"
                               "Volume=80\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "Screen_width=99\r\n"
                               "Gamma=1.500000\r\n"
                               "[Audio]\r\n"
                               "Device=default\r\n");
    EXPECT_EQ(eng->Ini_GetInt("SYSTEM", "Volume", 0), 80);
    EXPECT_STREQ(eng->Ini_GetString("Audio", "Device", ""), "default");
}

TEST_F(EngineFiles, IniValuesOfAnyLengthRoundTrip)
{
    eng->System_SetStateString(ENG_INIFILE, "new.ini");
    // Long enough to show up a fixed-size buffer on the way in or out. The file does not exist
    // yet, so the first write also has to create it.
    const std::string longValue(1000, 'v');
    eng->Ini_SetString("S", "Long", longValue.c_str());
    EXPECT_EQ(std::string(eng->Ini_GetString("S", "Long", "")), longValue);
    EXPECT_EQ(Read("new.ini"), "[S]\r\nLong=" + longValue + "\r\n");
}

// The settings file and a copied file are rewritten whole or not at all: a
// disk that fills up midway leaves the file that was there byte for byte and
// no temporary file; a failed settings write says so in the log.
TEST_F(EngineFiles, AReplacedFileThatDoesNotFitStaysAsItWas)
{
    testing_support::TestLog log;
    const std::string settings = std::string(kIni) + "Notes=" + std::string(6000, 'n') + "\r\n";
    Write("app.ini", settings);
    Write("big.bin", std::string(200000, 'b'));
    Write("copy.bin", "the copy that was there");
    eng->System_SetStateString(ENG_INIFILE, "app.ini");
    BOOL copied = TRUE;
    {
        testing_support::FileSizeLimit limit(4000);
        ASSERT_TRUE(limit.IsSet());
        eng->Ini_SetInt("SYSTEM", "Windowed", 0);
        copied = CopyFileA((folder + "big.bin").c_str(), (folder + "copy.bin").c_str(), FALSE);
    }
    EXPECT_EQ(Read("app.ini"), settings);
    EXPECT_EQ(log.ErrorLines(), std::vector<std::string>{"cannot save " + folder + "app.ini"});
    EXPECT_FALSE(copied);
    EXPECT_EQ(Read("copy.bin"), "the copy that was there");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"app.ini", "big.bin", "copy.bin"}));
}

TEST_F(EngineFiles, WithoutAnIniFileNothingIsReadOrWritten)
{
    // No ini file has been named, so this write is dropped and the read below still gets its
    // default.
    eng->Ini_SetInt("SYSTEM", "Windowed", 1);
    EXPECT_EQ(eng->Ini_GetInt("SYSTEM", "Windowed", 7), 7);
    EXPECT_STREQ(eng->Ini_GetString("SYSTEM", "Title", "def"), "def");
    // A null default comes back as an empty string, never as null.
    EXPECT_STREQ(eng->Ini_GetString("SYSTEM", "Title", nullptr), "");
}

TEST_F(EngineFiles, MakePathJoinsTheApplicationFolder)
{
    EXPECT_EQ(std::string(eng->Resource_MakePath("data/x.fnt")), folder + "data/x.fnt");
    EXPECT_EQ(std::string(eng->Resource_MakePath("data\\fonts\\x.fnt")), folder + "data/fonts/x.fnt");
    EXPECT_EQ(std::string(eng->Resource_MakePath(nullptr)), folder);
    // Absolute names, with a leading slash or a drive letter, do not get the folder in front;
    // backslashes are still turned round.
    EXPECT_STREQ(eng->Resource_MakePath("/abs/file.txt"), "/abs/file.txt");
    EXPECT_STREQ(eng->Resource_MakePath("C:\\games\\x.ini"), "C:/games/x.ini");
    const std::string longName(600, 'n');
    EXPECT_EQ(std::string(eng->Resource_MakePath(longName.c_str())), folder + longName);
}

TEST_F(EngineFiles, LoadsWholeFilesWhateverTheCaseOfTheName)
{
    ::mkdir((folder + "Data").c_str(), 0755);
    // The length is explicit because of the zero byte: 9 + 1 + 5 = 15. Without it the string would
    // end after "[ENGFONT]".
    Write("Data/Font.FNT", std::string("[ENGFONT]\0bytes", 15));
    EXPECT_EQ(Loaded("data/font.fnt"), std::string("[ENGFONT]\0bytes", 15));
    EXPECT_EQ(Loaded("Data\\Font.FNT"), std::string("[ENGFONT]\0bytes", 15));
    // An empty file is a successful load: the pointer is not null and the size is 0.
    Write("empty.bin", "");
    EXPECT_EQ(Loaded("empty.bin"), "");
}

TEST_F(EngineFiles, MissingResourceGivesNullAndTheErrorText)
{
    EXPECT_EQ(Loaded("data/none.fnt"), "<null>");
    // The message quotes the name as it was asked for, not the full path.
    EXPECT_STREQ(eng->System_GetErrorMessage(), "Can't load resource: data/none.fnt");
    ::mkdir((folder + "adir").c_str(), 0755);
    EXPECT_EQ(Loaded("adir"), "<null>") << "a folder is not a resource";
    eng->Resource_Free(nullptr);
}

TEST_F(EngineFiles, PacksAreSearchedFirstNewestFirst)
{
    // Sets up each level of the search: a.txt is in both packs, b.txt in the base pack and on
    // disk, c.txt on disk only.
    ASSERT_TRUE(
        foundation_test::MakeZip(folder + "base.zip", {{"Fonts/A.txt", "from base"}, {"b.txt", "base b"}}));
    ASSERT_TRUE(foundation_test::MakeZip(folder + "patch.zip", {{"fonts/a.txt", "from patch"}}));
    Write("b.txt", "disk b");
    Write("c.txt", "disk c");
    EXPECT_TRUE(eng->Resource_AttachPack("base.zip"));
    // The name differs only in case, so it counts as the same pack and is refused.
    EXPECT_FALSE(eng->Resource_AttachPack("BASE.ZIP")) << "already attached";
    EXPECT_FALSE(eng->Resource_AttachPack("c.txt")) << "not an archive";
    EXPECT_FALSE(eng->Resource_AttachPack("none.zip"));
    EXPECT_TRUE(eng->Resource_AttachPack("patch.zip"));
    EXPECT_EQ(Loaded("FONTS\\a.TXT"), "from patch");
    EXPECT_EQ(Loaded("b.txt"), "base b");
    EXPECT_EQ(Loaded("c.txt"), "disk c");
    EXPECT_EQ(Loaded((folder + "b.txt").c_str()), "disk b") << "absolute names skip the packs";
    // Removing the newer pack uncovers the entry of the same name in the older one.
    eng->Resource_RemovePack("patch.zip");
    EXPECT_EQ(Loaded("fonts/a.txt"), "from base");
    eng->Resource_RemoveAllPacks();
    EXPECT_EQ(Loaded("b.txt"), "disk b");
}

TEST_F(EngineFiles, PackWithAPasswordIsDecrypted)
{
    Write("secret.zip", foundation_test::EncryptedStoredZip("secret.txt", "hidden text", "pw123"));
    EXPECT_TRUE(eng->Resource_AttachPack("secret.zip", "pw123"));
    EXPECT_EQ(Loaded("secret.txt"), "hidden text");
    eng->Resource_RemoveAllPacks();
    // This copy could be loaded from disk, so the "<null>" below shows that the search did not go
    // on past the pack.
    Write("secret.txt", "disk copy");
    // Attaching succeeds even with a wrong password; the failure only shows when an entry is
    // loaded.
    EXPECT_TRUE(eng->Resource_AttachPack("secret.zip", "wrong"));
    EXPECT_EQ(Loaded("secret.txt"), "<null>") << "a matching entry that fails ends the search";
    EXPECT_STREQ(eng->System_GetErrorMessage(), "Can't load resource: secret.txt");
}

TEST_F(EngineFiles, EnumeratesFilesAndFoldersSeparately)
{
    Write("a.bmp", "1");
    Write("B.BMP", "2");
    Write("c.txt", "3");
    ::mkdir((folder + "sub").c_str(), 0755);
    ::mkdir((folder + "other.bmp").c_str(), 0755);
    std::vector<std::string> files;
    // A call with a pattern starts a search and a call without one continues it, until null marks
    // the end. Names are copied into strings as they arrive.
    for (const char* n = eng->Resource_EnumFiles("*.bmp"); n; n = eng->Resource_EnumFiles())
        files.push_back(n);
    // The pattern ignores case, the folder other.bmp is left out, and capitals sort before small
    // letters.
    EXPECT_EQ(files, (std::vector<std::string>{"B.BMP", "a.bmp"}));
    std::vector<std::string> folders;
    for (const char* n = eng->Resource_EnumFolders("*"); n; n = eng->Resource_EnumFolders())
        folders.push_back(n);
    EXPECT_EQ(folders, (std::vector<std::string>{"other.bmp", "sub"}));
    EXPECT_EQ(eng->Resource_EnumFiles(), nullptr);
    EXPECT_EQ(eng->Resource_EnumFiles("*.none"), nullptr);
}

TEST_F(EngineFiles, SnapshotTakesTheFirstUnusedNumber)
{
    EXPECT_EQ(eng->NextSnapshotPath(), folder + "shot000.bmp");
    Write("shot000.bmp", "x");
    Write("shot002.bmp", "x");
    // The gap at 001 is filled, although 002 is already taken.
    EXPECT_EQ(eng->NextSnapshotPath(), folder + "shot001.bmp");
    eng->System_Snapshot(); // no device: nothing is written
    EXPECT_EQ(Read("shot001.bmp"), "");
}

TEST_F(EngineFiles, RandomGeneratorGivesTheSameSequenceForASeed)
{
    eng->Random_Seed(5);
    // One step from seed 5 gives 5 * 214013 + 2531011 = 3601076. Its upper 16 bits are 54, and 54
    // / 65535 is 0.00082399.
    EXPECT_NEAR(eng->Random_Float(0, 1), 0.00082399, 1e-7);
    EXPECT_NEAR(eng->Random_Float(0, 1), 0.43782711, 1e-7);
    // Two steps written out as one expression; the unsigned arithmetic wraps at 32 bits, as the
    // seed does.
    EXPECT_EQ(EngineContext::randomSeed, 5u * 214013u * 214013u + 2531011u * 214013u + 2531011u);
    eng->Random_Seed(5);
    // The stepped seed is mixed with itself shifted right by 15: 3601076 ^ 109 = 3601113, and its
    // remainder by 10 is 3.
    EXPECT_EQ(eng->Random_Int(0, 9), 3);
    eng->Random_Seed(5);
    const float a = eng->Random_Float(-10, 10);
    eng->Random_Seed(5);
    EXPECT_FLOAT_EQ(eng->Random_Float(-10, 10), a);
    EXPECT_EQ(eng->Random_Int(7, 3), 7) << "max below min gives min";
    EXPECT_EQ(eng->Random_Int(4, 4), 4);
    // The whole 32-bit range: the mixed seed itself, from INT_MIN on.
    eng->Random_Seed(5);
    // The count of values from INT_MIN to INT_MAX is 2^32, which wraps to 0 in 32 bits, so a plain
    // remainder would divide by zero. The expected value is INT_MIN plus the mixed seed, added
    // unsigned to avoid signed overflow.
    const uint32_t next = 5u * 214013u + 2531011u;
    EXPECT_EQ(eng->Random_Int(INT_MIN, INT_MAX), static_cast<int>(0x80000000u + (next ^ (next >> 15))));
    // Both ends of a range are allowed results, for integers and floats alike.
    for (int i = 0; i < 200; ++i)
    {
        const int r = eng->Random_Int(-3, 3);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 3);
        const float f = eng->Random_Float(2, 4);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 4.0f);
    }
}

TEST_F(EngineFiles, SeedZeroTakesTheClock)
{
    // The test's own clock makes the result predictable: the seed is its reading plus one.
    clock.now = 123456;
    eng->Random_Seed(0);
    EXPECT_EQ(EngineContext::randomSeed, 123457u);
}

TEST_F(EngineFiles, SoundCallsAnswerNoSoundWithoutTheLibrary)
{
    eng->System_SetStateBool(ENG_USESOUND, false);
    // The file exists, so the zero handles below come from sound being off and not from a missing
    // file.
    Write("beep.wav", "RIFF");
    EXPECT_EQ(eng->Effect_Load("beep.wav"), 0u);
    EXPECT_EQ(eng->Effect_Play(1), 0u);
    EXPECT_EQ(eng->Effect_PlayEx(1, 50, 0, 1.5f, true), 0u);
    EXPECT_EQ(eng->Music_Load("beep.wav"), 0u);
    // Lengths and positions answer -1, while handles answer 0.
    EXPECT_EQ(eng->Music_GetLength(1), -1);
    int order = 9, row = 9;
    EXPECT_FALSE(eng->Music_GetPos(1, &order, &row));
    EXPECT_EQ(eng->Music_GetAmplification(1), 0);
    EXPECT_EQ(eng->Stream_Load("beep.wav"), 0u);
    EXPECT_EQ(eng->Stream_Play(1, true), 0u);
    EXPECT_FALSE(eng->Channel_IsPlaying(1));
    EXPECT_FLOAT_EQ(eng->Channel_GetLength(1), -1);
    EXPECT_FLOAT_EQ(eng->Channel_GetPos(1), -1);
    EXPECT_FALSE(eng->Channel_IsSliding(1));
    // These calls return nothing to check; they only have to get through with no sound library
    // loaded.
    eng->Channel_SlideTo(1, 1, 50);
    eng->Channel_StopAll();
    eng->Stream_Free(1);
    // SoundInit may return either value here, as long as it does not report success with a module
    // loaded.
    EXPECT_FALSE(eng->SoundInit() && eng->soundModule) << "sound off: nothing to load";
}

} // namespace
