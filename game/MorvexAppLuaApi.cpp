// What the scripts need from the game application: the profile streams with
// which they save and load the player's progress, a string vector, and the
// free functions (links, profile files, credits, string helpers, type test).
#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/LuaApi.h"
#include "foundation/Streams.h"
#include "foundation/StringHelpers.h"
#include "framework/scene/Element.h"
#include "framework/shell/ApplicationWin32.h"
#include "game/Credits.h"
#include "game/MorvexAppClassLuaApi.h"
#include "game/ProfileFiles.h"
#include "game/ScriptRegistrations.h"

#include <vector>

namespace
{

typedef std::vector<ph::string> StringVector;

// Script indices are numbers counted from 0; NaN and negatives fail the test.
bool IsIndexOf(const StringVector& strings, double index, const char* operation)
{
    if (index >= 0 && index < static_cast<double>(strings.size()))
        return true;
    LOG(0) << "vector_string:" << operation << ": index " << index << " is not below the size "
           << strings.size();
    return false;
}

ph::string StringAt(const StringVector& strings, double index)
{
    return IsIndexOf(strings, index, "get") ? strings[static_cast<size_t>(index)] : ph::string();
}

void EraseAt(StringVector& strings, double index)
{
    if (IsIndexOf(strings, index, "erase"))
        strings.erase(strings.begin() + static_cast<ptrdiff_t>(index));
}

void PushBack(StringVector& strings, const ph::string& text)
{
    strings.push_back(text);
}

double Size(const StringVector& strings)
{
    return static_cast<double>(strings.size());
}

void WriteNumber(ph::IOutputStream* stream, double value)
{
    ph::WriteProfileNumber(stream, ph::LuaNumberToFloat(value));
}

void WriteString(ph::IOutputStream* stream, const ph::string& text)
{
    ph::WriteProfileString(stream, text);
}

// The value follows only a key that was written whole, so that a failing
// stream never leaves a value without its key.
void SerializePair(ph::IOutputStream* stream, const ph::string& key, double value)
{
    if (ph::WriteProfileString(stream, key))
        WriteNumber(stream, value);
}

// 0 when fewer than 4 bytes are left.
double ReadNumber(ph::IInputStream* stream)
{
    float value = 0;
    ph::ReadProfileNumber(stream, value);
    return value;
}

// "" when no whole record could be read; the reader logs a bad length.
ph::string ReadString(ph::IInputStream* stream)
{
    ph::string text;
    ph::ReadString(stream, text);
    return text;
}

bool HoldsControlCharacter(const ph::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The first line of a link file of the game's folder, opened by the shell,
// which opens web addresses only.
void OpenLinkFile(const char* name)
{
    ph::IInputStream* file = ph::FileSystem::Instance()->OpenInput(name);
    if (!file)
        return;
    ph::string address;
    const bool read = ph::ReadLine(file, address);
    file->Release();
    if (!read || address.empty())
        return;
    if (HoldsControlCharacter(address))
    {
        LOG(1) << "Not opening the address of " << name << ": it holds control characters";
        return;
    }
    if (!EngineContext::shell)
    {
        LOG(1) << "Not opening the address of " << name << ": there is no application";
        return;
    }
    EngineContext::shell->OpenURL(address);
}

void OpenDemoURL()
{
    OpenLinkFile("demo_link.txt");
}

void OpenSurveyURL()
{
    OpenLinkFile("survey_link.txt");
}

bool FileExists(const ph::string& name)
{
    return ph::FileSystem::Instance()->Exists(name);
}

bool CaseInsensitiveCompare(const ph::string& a, const ph::string& b)
{
    return ph::EqualsIgnoreCase(a, b);
}

StringVector ExplodeString(const ph::string& text, const ph::string& separator)
{
    return ph::SplitString(text, separator);
}

// Only values of the binding's own classes convert: a light userdata is never
// taken for an element.
bool IsThisElement(const luabind::object& value)
{
    const int type = value.is_valid() ? luabind::type(value) : LUA_TNONE;
    if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA)
        return false;
    const boost::optional<wf::Element*> element = luabind::object_cast_nothrow<wf::Element*>(value);
    return element && *element;
}

} // namespace

void RegisterMorvexAppLuaApi(lua_State* L)
{
    using namespace luabind;

    // The game application's own class and "GetMorvex".
    RegisterMorvexAppClassLuaApi(L);

    // Profile streams go to the script with their creation reference and are
    // in no pool: the script closes one with "Release".
    module(L)[class_<StringVector>("vector_string")
                  .def(constructor<>())
                  .def("push_back", &PushBack)
                  .def("get", &StringAt)
                  .def("size", &Size)
                  .def("erase", &EraseAt),
              class_<ph::IOutputStream, ph::RefCounter>("OutputStream")
                  .def("SerializePair", &SerializePair)
                  .def("WriteNumber", &WriteNumber)
                  .def("WriteString", &WriteString),
              class_<ph::IInputStream, ph::RefCounter>("IInputStream")
                  .def("ReadNumber", &ReadNumber)
                  .def("ReadString", &ReadString)
                  .def("testCheckSum", &ph::IInputStream::testCheckSum)];

    module(L)[def("OpenDemoURL", &OpenDemoURL), def("OpenSurveyURL", &OpenSurveyURL),
              def("DeleteProfileFile", &DeleteProfileFile),
              def("CreateProfileSerializer", &CreateProfileSerializer),
              def("CreateProfileDeserializer", &CreateProfileDeserializer),
              def("GetProfilePath", &ProfilePath), def("FileExists", &FileExists),
              def("FillCredits", &FillCredits), def("CaseInsensitiveCompare", &CaseInsensitiveCompare),
              def("ExplodeString", &ExplodeString), def("IsThisElement", &IsThisElement)];
}
