// Writes the generated part of the fuzz targets' seed corpora: small valid
// files of every kind a target reads, files cut or bent at the places their
// readers must check, and one regression file for each fault fixed so far
// (named "regression-..."). The sample game's own files are copied beside
// them by make_fuzz_corpus.sh.
//
//   make_fuzz_corpus CORPUS_DIR
#include "tests/foundation/ZipFixtures.h"
#include "tools/make_particles.h"
#include "tools/make_sample_movie.h"

#include <stb_image_write.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Set by main before the first group runs, since Write and Zip build their paths from it.
std::string g_root;
// Goes from true to false on the first failure and is not set back. The remaining groups still
// run, and main turns the flag into the exit code.
bool g_ok = true;

// Stores one seed under the target's own folder, creating the folder, and the corpus root with it,
// on first use. An existing file of that name is replaced.
void Write(const std::string& target, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(g_root + "/" + target);
    const std::string path = g_root + "/" + target + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open also fails the write, so this one test catches both.
    if (!out)
    {
        std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", path.c_str());
        g_ok = false;
    }
}

// Appends the value lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02
// 01.
void Put32(std::string& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Overwrites four bytes in place, lowest first, without growing the string; the caller must ensure
// that at + 4 does not pass its end.
void PatchU32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Appends the CRC-32 of everything before it. Broken records are wrapped as well, so that a reader
// gets past the checksum and meets the fault inside.
std::string WithTrailer(const std::string& bytes)
{
    std::string out = bytes;
    Put32(out, static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))));
    return out;
}

// ---- profiles: length-prefixed strings and 4-byte singles, CRC-32 trailer

std::string ProfileString(const std::string& text)
{
    std::string out;
    Put32(out, static_cast<uint32_t>(text.size()));
    return out + text;
}

// Copies the bit pattern rather than converting the value, so the sign of -0.0 and a NaN survive.
// 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
std::string ProfileNumber(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    std::string out;
    Put32(out, bits);
    return out;
}

void Profiles()
{
    // The string with a zero byte inside needs its explicit length of 3; built from the literal
    // alone it would end after "x".
    const std::string records = ProfileNumber(1.0f) + ProfileString("slot one") + ProfileString("k") +
                                ProfileNumber(2.5f) + ProfileString(std::string("x\0y", 3)) +
                                ProfileString("") + ProfileNumber(-0.0f) +
                                ProfileNumber(std::numeric_limits<float>::quiet_NaN());
    Write("profile", "save.dat", WithTrailer(records));
    Write("profile", "empty.dat", "");
    // Three bytes cannot even hold the four-byte trailer.
    Write("profile", "short.dat", "\x01\x02\x03");
    std::string badLength = ProfileString("ok");
    // Announces 2147483632 bytes where three follow. The length is positive even as a signed
    // number, but adding a position to it in 32 bits can overflow.
    Put32(badLength, 0x7FFFFFF0u);
    badLength += "cut";
    Write("profile", "bad-length.dat", WithTrailer(badLength));
    std::string negative;
    // The same four bytes are -1 to a reader that takes lengths as signed and 4294967295 to one
    // that does not.
    Put32(negative, 0xFFFFFFFFu);
    Write("profile", "negative-length.dat", WithTrailer(negative + ProfileNumber(3.0f)));
    // What a save killed before its rename leaves: records without a trailer.
    Write("profile", "regression-killed-save.tmp", records.substr(0, records.size() - 6));
}

// ---- string tables

void StringTables()
{
    Write("string_table", "texts.txt",
          "[ENGSTRINGTABLE]\r\n; comment\r\nTITLE = \"Morvex\"\r\nHELLO=\"line one\\nline two\"\r\n"
          "QUOTE = \"a \\\"quoted\\\" word\"\r\nTWO = \"spread\r\n  over lines\"\r\n");
    Write("string_table", "lf.txt", "[ENGSTRINGTABLE]\nA = \"x\"\nA = \"newest wins\"\nB=\"\"\n");
    // The text stops right after a backslash inside an open quote, so a reader looking for the
    // escaped character finds the end of the input.
    Write("string_table", "unterminated.txt", "[ENGSTRINGTABLE]\nA = \"never closed\\");
    Write("string_table", "no-header.txt", "A = \"x\"\n");
    // Name and value run to 300 and 600 characters, to overrun any small fixed buffer.
    Write("string_table", "long-name.txt",
          "[ENGSTRINGTABLE]\n" + std::string(300, 'N') + " = \"" + std::string(600, 'v') + "\"\n");
}

// ---- fonts

void Fonts()
{
    // Shows both ways to name a glyph, a quoted character or a bare hexadecimal code such as C0,
    // along with a negative spacing value.
    Write("font", "small.fnt",
          "[ENGFONT]\r\nBitmap = small.png\r\nChar=\"A\",0,0,8,10,-1,1\r\nChar=\"?\",8,0,8,10,0,0\r\n"
          "Char=C0,16,0,8,10,0,0\r\nChar=\" \",24,0,4,10,0,0\r\n");
    Write("font", "lone-cr.fnt", "[ENGFONT]\rBitmap=sheet.png\rChar=\"B\",1,2,3,4,5,6\r");
    Write("font", "climbing.fnt", "[ENGFONT]\nBitmap = ../../elsewhere.png\nChar=\"A\",0,0,8,10,0,0\n");
    Write("font", "absolute.fnt", "[ENGFONT]\nBitmap = /etc/sheet.png\nBitmap = C:\\sheet.png\n");
    Write("font", "backslashes.fnt", "[ENGFONT]\nBitmap = sub\\sheet.png\nChar=\"=\",0,0,1,1,0,0\n");
    // The faulty lines in turn: too few numbers, a code beyond one byte, empty quotes, and
    // negative positions with a width that does not fit in 32 bits.
    Write("font", "bad-chars.fnt",
          "[ENGFONT]\nChar=\"A\",0,0\nChar=100,0,0,1,1,0,0\nChar=\"\",1,1,1,1,1,1\nChar=FF,-5,-5,99999999999,"
          "1,0,0\n");
}

// ---- particle records

void Particles()
{
    make_particles::Record r = make_particles::Sparks();
    Write("particle", "sparks-generated.particle", make_particles::Encode(r));
    const std::string record = make_particles::Encode(r);
    // One file stops after 127 bytes and the next carries 64 bytes past the end of the record, so
    // both a short read and leftover data are covered.
    Write("particle", "short.particle", record.substr(0, 127));
    Write("particle", "longer.particle", record + std::string(64, '\x7F'));
    make_particles::Record endless;
    endless.rate = 100000;
    endless.lifetime = -1.0f;
    endless.speedMin = 50;
    endless.speedMax = 400;
    endless.gravityMin = -100;
    endless.gravityMax = 100;
    endless.radialMin = endless.tangentialMin = -30;
    endless.radialMax = endless.tangentialMax = 30;
    endless.colourStart = {-1, 0, 0, 1}; // the alpha-only mode
    Write("particle", "busy.particle", make_particles::Encode(endless));
    make_particles::Record odd;
    // A NaN compares false with everything, so a range check written as a plain comparison may let
    // it through; infinity and a negative rate strain the arithmetic after it.
    odd.lifeMin = std::numeric_limits<float>::quiet_NaN();
    odd.speedMax = std::numeric_limits<float>::infinity();
    odd.rate = -5;
    Write("particle", "odd-values.particle", make_particles::Encode(odd));
}

// ---- images

std::string Png(int w, int h, int channels, int seed)
{
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * channels);
    // A repeatable pattern that wraps at 256: with seed 1 the bytes run 1, 38, 75, and the eighth
    // is 260 - 256 = 4. The seed makes each picture differ.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>(i * 37 + seed);
    std::string out;
    // stb hands over the encoded file in pieces through the callback, which appends each to the
    // string passed as context. The last argument is the row stride, here without padding.
    stbi_write_png_to_func([](void* c, void* d, int n)
                           { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); },
                           &out, w, h, channels, px.data(), w * channels);
    return out;
}

std::string Jpeg(int w, int h, int channels, int quality)
{
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * channels);
    // A grey ramp from left to right: all channels of a pixel share its column's value, so column
    // 12 of 24 gives 12 * 255 / 24 = 127.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>((i / channels) % w * 255 / w);
    std::string out;
    stbi_write_jpg_to_func([](void* c, void* d, int n)
                           { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); },
                           &out, w, h, channels, px.data(), quality);
    return out;
}

// Returns the offset of the 0xFF byte that opens the first marker with this code, skipping the
// two-byte start-of-image marker. When there is none it clears g_ok and returns 0, so callers
// still patch inside the file but the run fails.
size_t Marker(const std::string& jpeg, unsigned char code)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == code)
            return i;
    std::fprintf(stderr, "make_fuzz_corpus: no JPEG marker %02X\n", code);
    g_ok = false;
    return 0;
}

// Builds a DDS file of one surface: the 4-byte magic, a 124-byte header and the caller's pixel
// data, whose size is not checked against w and h. Offsets count from the start of the file, magic
// included. Header fields not patched here stay zero.
std::string Dds(unsigned w, unsigned h, const char* fourCC, const std::string& data)
{
    std::string f(128, '\0');
    std::memcpy(&f[0], "DDS ", 4);
    PatchU32(f, 4, 124);
    PatchU32(f, 8, 0x1 | 0x2 | 0x4 | 0x1000);
    PatchU32(f, 12, h);
    PatchU32(f, 16, w);
    PatchU32(f, 76, 32);
    // A four-character code marks compressed data; a null pointer selects 32-bit pixels with
    // alpha, described by the four channel masks instead.
    if (fourCC)
    {
        PatchU32(f, 80, 0x4);
        std::memcpy(&f[84], fourCC, 4);
    }
    else
    {
        PatchU32(f, 80, 0x40 | 0x1);
        PatchU32(f, 88, 32);
        PatchU32(f, 92, 0x00FF0000);
        PatchU32(f, 96, 0x0000FF00);
        PatchU32(f, 100, 0x000000FF);
        PatchU32(f, 104, 0xFF000000);
    }
    return f + data;
}

void Images()
{
    Write("image", "gray.png", Png(5, 3, 1, 1));
    Write("image", "gray-alpha.png", Png(4, 4, 2, 2));
    Write("image", "rgb.png", Png(7, 2, 3, 3));
    Write("image", "rgba.png", Png(16, 16, 4, 4));
    const std::string jpeg = Jpeg(24, 16, 3, 90);
    Write("image", "rgb.jpg", jpeg);
    Write("image", "gray.jpg", Jpeg(8, 8, 1, 50));
    // The explicit length is needed because the data begins with a zero byte, which would
    // otherwise give an empty string.
    const std::string dxt1Block("\x00\xF8\x1F\x00\xE4\x55\x55\x55", 8);
    Write("image", "dxt1.dds", Dds(4, 4, "DXT1", dxt1Block));
    // A DXT5 block is 16 bytes, with eight bytes of alpha ahead of a colour block laid out as in
    // DXT1.
    Write("image", "dxt5.dds", Dds(4, 4, "DXT5", std::string(8, '\xFF') + dxt1Block));
    Write("image", "argb.dds", Dds(2, 2, nullptr, std::string(16, '\x80')));

    // The faults of the old decoder: a scan naming a Huffman table never
    // defined, a table of more than 256 codes, a 16-bit PNM, and cut files.
    std::string undefinedTable = jpeg;
    // After the scan marker come two bytes of length, the component count and the first
    // component's id, so offset 6 is its table selector; 0x22 picks table 2 for both DC and AC.
    undefinedTable[Marker(jpeg, 0xDA) + 6] = 0x22;
    Write("image", "regression-undefined-huffman-table.jpg", undefinedTable);
    std::string hugeTable = jpeg;
    // Sixteen counts, one per code length, start 5 bytes after the marker. The last becomes 255,
    // which together with the codes already counted passes 256.
    hugeTable[Marker(jpeg, 0xC4) + 5 + 15] = static_cast<char>(0xFF);
    Write("image", "regression-huffman-table-too-many-codes.jpg", hugeTable);
    Write("image", "regression-16-bit.pnm", std::string("P6\n2 2\n65535\n") + std::string(6, '\xFF'));
    Write("image", "regression-truncated.jpg", jpeg.substr(0, jpeg.size() / 2));
    Write("image", "regression-bitmap.bmp", std::string("BM") + std::string(60, '\0'));
    std::string huge = Png(2, 2, 4, 5);
    // A PNG stores width at offset 16 and height at 20, highest byte first. These bytes make each
    // 100000, which at four channels asks for 40 GB, while the pixel data is still that of a 2 by
    // 2 image.
    const std::string side("\x00\x01\x86\xA0", 4);
    huge.replace(16, 4, side);
    huge.replace(20, 4, side);
    Write("image", "huge-header.png", huge);
}

// ---- zip archives

std::string Zip(const foundation_test::ZipEntries& entries, int method)
{
    // MakeZip writes to a file, so the archive passes through a scratch file in the corpus root
    // and is removed again. The root must exist by then; the groups that main runs earlier have
    // created it through Write.
    const std::string path = g_root + "/.zip-scratch";
    const bool ok = foundation_test::MakeZip(path, entries, method);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    if (!ok)
    {
        std::fprintf(stderr, "make_fuzz_corpus: cannot make a zip archive\n");
        g_ok = false;
    }
    return bytes;
}

// Patches the uncompressed size of every header of a one-entry archive.
std::string WithEntrySize(std::string bytes, uint32_t size)
{
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"})
    {
        const size_t at = bytes.find(signature);
        // The uncompressed size lies 22 bytes into a local header and 24 into a central one; the
        // third signature byte tells them apart. A failed search is caught by the next condition
        // before the offset is used.
        const size_t offset = at + (signature[2] == 3 ? 22 : 24);
        if (at != std::string::npos && offset + 4 <= bytes.size())
            PatchU32(bytes, offset, size);
    }
    return bytes;
}

void Zips()
{
    Write("zip", "deflated.zip",
          Zip({{"data/scripts/main.lua", "print('hello from the archive')\n"},
               {"Sub/B.txt", std::string(300, 'b')}},
              Z_DEFLATED));
    Write("zip", "stored.zip", Zip({{"s.txt", "stored bytes"}, {"empty.txt", ""}}, 0));
    // The fault: a tiny archive whose entry claims 256 MiB.
    Write("zip", "regression-huge-claimed-size.zip",
          WithEntrySize(Zip({{"a.txt", "hello"}}, Z_DEFLATED), 256u * 1024 * 1024));
    // The reverse case: the entry claims 3 bytes but inflates to 11, so a buffer sized by the
    // claim is too small.
    Write("zip", "short-claimed-size.zip", WithEntrySize(Zip({{"a.txt", "hello hello"}}, Z_DEFLATED), 3));
    // A search that met a damaged central header spoiled every later search.
    std::string damaged = Zip({{"s.txt", "stored bytes"}, {"e.txt", "second"}}, 0);
    // The inner search finds the first central header and the outer one starts just behind its
    // signature, so the second entry's signature loses its last byte while the first entry stays
    // intact.
    damaged[damaged.find("PK\x01\x02", damaged.find("PK\x01\x02") + 4) + 3] = ':';
    Write("zip", "regression-damaged-central-header.zip", damaged);
    // An end record is 22 bytes, 4 of signature and 18 of fields. All zero, they describe an
    // archive with no entries.
    Write("zip", "end-only.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

// ---- ini files

void Inis()
{
    Write("ini", "crlf.ini",
          "; settings\r\n[SYSTEM]\r\nTitle = \"My Game\"\r\nScreen_width=1280\r\n  windowed =  1  \r\n"
          "Empty=\r\n\r\n[Other]\r\nScreen_width=99\r\n");
    // The sections [a] and [A] differ only in case and both hold k1, so the result shows whether a
    // reader tells them apart.
    Write("ini", "lf.ini", "[a]\nk1=1\nk2=2\n[B]\nx=y\n[A]\nk1=second\n");
    Write("ini", "no-final-newline.ini", "[SYSTEM]\nTitle=Morvex");
    // Holds a key before any section, a line with an empty key, and a section header that is never
    // closed.
    Write("ini", "no-section.ini", "key=value\n=empty key\n[unclosed\nk=v\n");
    // The fault: the last line ends in a lone CR.
    Write("ini", "regression-lone-cr.ini", "[SYSTEM]\r\nTitle=Morvex\r");
    Write("ini", "mixed-endings.ini", "[SYSTEM]\rTitle=Morvex\r\nOld=1\nScreen_width=640\r");
}

// ---- movies

void Movies()
{
    sample_movie::MovieFormat f;
    // Theora codes frames in multiples of 16, so the visible 30 by 14 picture sits inside a 32 by
    // 16 frame, one pixel in from each side.
    f.frameWidth = 32;
    f.frameHeight = 16;
    f.picWidth = 30;
    f.picHeight = 14;
    f.picX = 1;
    f.picY = 1;
    f.frames = 4;
    f.quality = 10;
    const std::string movie = sample_movie::EncodeMovie(
        f,
        [](int frame, int x, int y)
        {
            // Brightness rises with frame and column, so successive frames differ. The largest
            // value, 16 + 3 * 40 + 31 = 167, still fits a byte.
            return sample_movie::Yuv{static_cast<unsigned char>(16 + frame * 40 + x),
                                     static_cast<unsigned char>(128 + y), 128};
        });
    Write("movie", "tiny.ogv", movie);
    Write("movie", "cut.ogv", movie.substr(0, movie.size() * 2 / 3));
    // Reuses the small geometry but stores chroma at full resolution, and asks for two duplicates
    // after frame 0 so that a reader also meets repeated frames.
    sample_movie::MovieFormat g = f;
    g.pixelFormat = TH_PF_444;
    g.frames = 2;
    g.duplicateAfter = 0;
    g.duplicates = 2;
    Write("movie", "full-chroma-duplicates.ogv",
          sample_movie::EncodeMovie(g,
                                    [](int, int x, int y) {
                                        return sample_movie::Yuv{static_cast<unsigned char>(x * 8),
                                                                 static_cast<unsigned char>(y * 8), 90};
                                    }));
}

// ---- command lines, play.url and link files

void CommandLines()
{
    Write("command_line", "all.txt", "-waitDebugger 5 -noLogo -loadLevel intro");
    // The last option needs a value and the line ends without one; the next file puts another
    // option where the value belongs.
    Write("command_line", "dangling.txt", "-noLogo -loadLevel");
    Write("command_line", "value-as-option.txt", "-waitDebugger -noLogo");
    // The number lies below the range of a 32-bit integer, so its conversion has to cope with
    // overflow as well as the sign.
    Write("command_line", "negative.txt", "-waitDebugger -99999999999 -loadLevel x");
    Write("command_line", "blanks.txt", "   -loadLevel    level_two   ");
}

void LinkFiles()
{
    Write("link_file", "demo_link.txt", "https://example.org/demo\r\n");
    Write("link_file", "lone-cr.url", "[InternetShortcut]\rURL=https://example.org/a\r");
    // The key is there but nothing follows it, not even a line end, so the address is empty.
    Write("link_file", "no-newline.url", "[InternetShortcut]\nURL=");
    Write("link_file", "control.txt", "http://x.example/\x01\x7F\n\n\n");
    Write("link_file", "empty.txt", "");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_fuzz_corpus CORPUS_DIR\n");
        return 2;
    }
    g_root = argv[1];
    Profiles();
    StringTables();
    Fonts();
    Particles();
    Images();
    Zips();
    Inis();
    Movies();
    CommandLines();
    LinkFiles();
    // Returns 1 if any seed failed, even though the others were written; 2 is kept for wrong
    // usage.
    return g_ok ? 0 : 1;
}
