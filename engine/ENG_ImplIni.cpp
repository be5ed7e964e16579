// Ini access through the private-profile functions, and the random generator.
#include "engine/ENG_Impl.h"

#include "foundation/Log.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Profile.h"
#include "platform/win32/Win32Time.h"

#include <cstdio>
#include <cstdlib>

// Stores ints, floats and strings as text entries of one ini file, reads them back, and draws
// pseudo-random numbers. While iniFile is empty the setters do nothing and the getters hand back
// the default. Setters write through SaveIniValue, which only logs a failure, so their callers
// aren't told. Both random draws advance the one EngineContext::randomSeed, so a sequence repeats
// only with the same seed and the same order of calls.
void ENG_Impl::SaveIniValue(const char* section, const char* name, const char* value)
{
    // The file is rewritten whole or not at all; a failure leaves it as it was.
    if (!WritePrivateProfileStringA(section, name, value, iniFile.c_str()))
        LOG(0) << "cannot save " << iniFile << Win32SaveFailureDetail();
}

void ENG_Impl::Ini_SetInt(const char* section, const char* name, int value)
{
    if (iniFile.empty())
        return;
    SaveIniValue(section, name, std::to_string(value).c_str());
}

int ENG_Impl::Ini_GetInt(const char* section, const char* name, int defaultValue)
{
    if (iniFile.empty())
        return defaultValue;
    const std::string value = Win32GetProfileString(section, name, "", iniFile.c_str());
    // An empty entry counts as missing, but text that isn't a number gives 0, not the default.
    return value.empty() ? defaultValue : std::atoi(value.c_str());
}

void ENG_Impl::Ini_SetFloat(const char* section, const char* name, float value)
{
    if (iniFile.empty())
        return;
    char text[64];
    // Six decimals are kept, so 0.0000001 is stored as 0.000000.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    SaveIniValue(section, name, text);
}

float ENG_Impl::Ini_GetFloat(const char* section, const char* name, float defaultValue)
{
    if (iniFile.empty())
        return defaultValue;
    const std::string value = Win32GetProfileString(section, name, "", iniFile.c_str());
    return value.empty() ? defaultValue : static_cast<float>(std::atof(value.c_str()));
}

void ENG_Impl::Ini_SetString(const char* section, const char* name, const char* value)
{
    if (iniFile.empty())
        return;
    SaveIniValue(section, name, value);
}

const char* ENG_Impl::Ini_GetString(const char* section, const char* name, const char* defaultValue)
{
    if (iniFile.empty())
        iniValue = defaultValue ? defaultValue : "";
    else
        iniValue = Win32GetProfileString(section, name, defaultValue, iniFile.c_str());
    // Points into iniValue, so the text lasts only until the next call.
    return iniValue.c_str();
}

namespace
{

uint32_t NextSeed()
{
    EngineContext::randomSeed = EngineContext::randomSeed * 214013u + 2531011u;
    return EngineContext::randomSeed;
}

} // namespace

void ENG_Impl::Random_Seed(int seed)
{
    // A seed of 0 means the clock, so it can't give a repeatable sequence.
    const uint32_t s = seed ? static_cast<uint32_t>(seed) : timeGetTime();
    EngineContext::randomSeed = s;
    std::srand(s);
}

int ENG_Impl::Random_Int(int min, int max)
{
    if (max < min)
        return min;
    const uint32_t seed = NextSeed();
    // The count of values; 0 stands for the whole 32-bit range.
    const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1u;
    // The low bits of this generator repeat quickly; the higher bits are folded in before the
    // remainder uses them.
    const uint32_t mixed = seed ^ (seed >> 15);
    return static_cast<int>(static_cast<uint32_t>(min) + (range ? mixed % range : mixed));
}

float ENG_Impl::Random_Float(float min, float max)
{
    const uint32_t seed = NextSeed();
    // The top 16 bits become 0 to 1: 65535 * 65537 is 4294967295, which rounds to 1.0f, so max can
    // be returned.
    const float unit = static_cast<float>(static_cast<double>(seed >> 16) * 65537.0 / 4294967296.0);
    return min + (max - min) * unit;
}
