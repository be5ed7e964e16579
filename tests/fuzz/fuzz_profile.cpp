// Profile files as the scripts read and write them: records read through the
// file system's reader (a string where the next four bytes give a length that
// fits, a number otherwise), the checksum tested, and the values written back
// through a checksummed writer. The copy must pass its checksum and read back
// the same values.
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/LuaApi.h"
#include "foundation/Pointer.h"
#include "foundation/Streams.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

struct Value
{
    bool text;
    ph::string string;
    float number;
};

// The next record's kind, read the way a script that knows the layout would.
bool NextIsText(ph::IInputStream* in)
{
    const int at = in->Tell();
    unsigned char prefix[4];
    const bool whole = in->Read(prefix, 4) == 4;
    in->Seek(at);
    if (!whole)
        return false;
    const int32_t length = static_cast<int32_t>(ph::LoadUInt32LE(prefix));
    return length >= 0 && length <= in->GetSize() - at - 4;
}

bool SameNumber(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

ph::IInputStream* Open(const std::string& path)
{
    ph::IInputStream* in = ph::FileSystem::Instance()->OpenInput(path, true);
    if (!in)
        fuzz::Fail("cannot open " + path);
    return in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::QuietLog(), true);
    (void)ready;
    const std::string path = fuzz::Folder() + "save.dat";
    const std::string copy = fuzz::Folder() + "copy.dat";
    if (!fuzz::WriteFile(path, data, size))
        fuzz::Fail("cannot write the profile");

    std::vector<Value> values;
    {
        ph::Pointer<ph::IInputStream> in(Open(path), ph::Adopt);
        in->testCheckSum();
        fuzz::Check(in->Tell() == 0, "the checksum test moved the reader");
        while (!in->IsEOF() && in->Tell() < in->GetSize())
        {
            Value v{NextIsText(in.get()), ph::string(), 0.0f};
            if (v.text)
                fuzz::Check(ph::ReadString(in.get(), v.string), "a string record that fits is refused");
            else
            {
                // A script reading a string here gets nothing and loses four bytes.
                const int at = in->Tell();
                ph::string text = "unchanged";
                fuzz::Check(!ph::ReadString(in.get(), text) && text == "unchanged",
                            "a string record that does not fit is read");
                in->Seek(at);
                if (!ph::ReadProfileNumber(in.get(), v.number))
                    break;
            }
            values.push_back(v);
        }
    }

    {
        ph::FileWriter* out =
            static_cast<ph::FileWriter*>(ph::FileSystem::Instance()->OpenOutput(copy, true));
        fuzz::Check(out->IsOpen(), "cannot create the copy");
        out->SetChecksum(true);
        for (const Value& v : values)
            fuzz::Check(
                v.text ? ph::WriteProfileString(out, v.string)
                       : ph::WriteProfileNumber(out, ph::LuaNumberToFloat(static_cast<double>(v.number))),
                "a record was not written");
        out->Release();
    }

    ph::Pointer<ph::IInputStream> in(Open(copy), ph::Adopt);
    fuzz::Check(in->testCheckSum(), "the copy fails its checksum");
    for (const Value& v : values)
    {
        if (v.text)
        {
            ph::string text;
            fuzz::Check(ph::ReadString(in.get(), text) && text == v.string, "a string reads back changed");
        }
        else
        {
            float number = 0;
            fuzz::Check(ph::ReadProfileNumber(in.get(), number) && SameNumber(number, v.number),
                        "a number reads back changed");
        }
    }
    fuzz::Check(values.empty() ? in->GetSize() == 0 : in->GetSize() - in->Tell() == 4,
                "the copy holds more than its records and trailer");
    return 0;
}
