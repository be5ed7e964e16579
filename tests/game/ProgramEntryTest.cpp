/*
 * Checks how a command line is cut into tokens and read into options, and that the table of script
 * registrations is complete, in its fixed order and usable as a whole. The option cases each parse
 * one line into a fresh result and compare every field, so defaults are covered too. The
 * registration tests first compare the table with a literal list of names, then run all of it on
 * the state of the shared script host and let a script look for some of the results.
 */
#include "game/ProgramEntry.h"
#include "framework/script/ScriptHost.h"
#include "game/ScriptRegistrations.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(CommandLine, Tokens)
{
    EXPECT_TRUE(SplitCommandLine("").empty());
    EXPECT_TRUE(SplitCommandLine("     ").empty());
    // Only spaces separate tokens, and runs of them count as one; a tab stays inside its token.
    EXPECT_EQ(SplitCommandLine("  a  b\tc   d "), (std::vector<std::string>{"a", "b\tc", "d"}));
    // Quotes do not group words and are not removed.
    EXPECT_EQ(SplitCommandLine("\"quoted text\""), (std::vector<std::string>{"\"quoted", "text\""}));
}

TEST(CommandLine, Options)
{
    struct Case
    {
        const char* line;
        bool wait;
        int seconds;
        bool noLogo;
        const char* level;
    };
    // Option names are case-sensitive. The number is read as far as it goes: "+7x" gives 7, "soon"
    // gives 0, and a value too large stops at 2147483647. Without a following token neither option
    // has an effect. "-loadLevel" uses up whatever token follows, even "-noLogo", whereas
    // "-noLogo" after "-waitDebugger" gives 0 seconds and still takes effect itself.
    const Case cases[] = {
        {"", false, 20, false, ""},
        {"   ", false, 20, false, ""},
        {"-noLogo", false, 20, true, ""},
        {"-nologo -NoLogo", false, 20, false, ""},
        {"-noLogo -noLogo", false, 20, true, ""},
        {"-waitDebugger 5", true, 5, false, ""},
        {"-waitDebugger -3", true, -3, false, ""},
        {"-waitDebugger +7x", true, 7, false, ""},
        {"-waitDebugger soon", true, 0, false, ""},
        {"-waitDebugger -noLogo", true, 0, true, ""},
        {"-waitDebugger", false, 20, false, ""},
        {"-loadLevel", false, 20, false, ""},
        {"-loadLevel a", false, 20, false, "a"},
        {"-loadLevel ab", false, 20, false, "ab"},
        {"-loadLevel -noLogo", false, 20, false, "-noLogo"},
        {"-loadLevel x -waitDebugger 2 -noLogo extra", true, 2, true, "x"},
        {"-noLogo -loadLevel", false, 20, true, ""},
        {"-waitDebugger 99999999999999", true, 2147483647, false, ""},
    };
    for (const Case& c : cases)
    {
        const CommandLineOptions o = ParseCommandLine(c.line);
        EXPECT_EQ(o.waitForDebugger, c.wait) << c.line;
        EXPECT_EQ(o.waitSeconds, c.seconds) << c.line;
        EXPECT_EQ(o.noLogo, c.noLogo) << c.line;
        EXPECT_EQ(o.levelName, c.level) << c.line;
    }
}

TEST(ScriptRegistrations, TableOrderAndCompleteness)
{
    // The array has the size of the table, so both must change together: a missing name leaves a
    // null pointer at the end, which the comparison reports, and one too many does not compile.
    const char* const expected[ScriptRegistrationCount] = {
        "RegisterLogLuaApi",
        "RegisterObjectLuaApi",
        "RegisterCompositeObjectLuaApi",
        "RegisterElementLuaApi",
        "RegisterSpriteLuaApi",
        "RegisterGUIElementLuaApi",
        "RegisterSpriteElementLuaApi",
        "RegisterParticleSystemLuaApi",
        "RegisterConsoleLuaApi",
        "RegisterApplicationLuaApi",
        "RegisterCursorLuaApi",
        "RegisterTimerLuaApi",
        "RegisterMovieElementLuaApi",
        "RegisterAnimatorLuaApi",
        "RegisterRenderClipperLuaApi",
        "RegisterCompositionElementLuaApi",
        "RegisterCompositionSequenceLuaApi",
        "RegisterMorvexAppLuaApi",
        "RegisterTransformLinkerLuaApi",
        "RegisterGeometryLuaApi",
        "RegisterDebugLogLuaApi",
        "RegisterRandomAnimationHelperLuaApi",
        "RegisterEventDispatcherLuaApi",
        "RegisterEventLuaApi",
        "RegisterScreenStackLuaApi",
        "RegisterScreenLuaApi",
        "RegisterGameScreenLuaApi",
        "RegisterGameObjectLuaApi",
        "RegisterPortalLuaApi",
        "RegisterTaskLuaApi",
        "RegisterMorvexGUIElementLuaApi",
        "RegisterSimplePanelLuaApi",
        "RegisterSimpleLabelLuaApi",
        "RegisterSimpleButtonLuaApi",
        "RegisterGUIEffectLuaApi",
        "RegisterPulsatingEffectLuaApi",
        "RegisterFadeEffectLuaApi",
        "RegisterAudioManagerLuaApi",
        "RegisterSoundElementLuaApi",
        "RegisterVoiceElementLuaApi",
        "RegisterGUIControlLuaApi",
        "RegisterProgressBarLuaApi",
        "RegisterSliderLuaApi",
        "RegisterTextFieldLuaApi",
        "RegisterListViewLuaApi",
        "RegisterButtonLuaApi",
        "RegisterStringTableLuaApi",
    };
    for (int i = 0; i < ScriptRegistrationCount; ++i)
    {
        EXPECT_STREQ(ScriptRegistrationTable[i].name, expected[i]) << i;
        EXPECT_NE(ScriptRegistrationTable[i].function, nullptr) << i;
    }
}

TEST(ScriptRegistrations, TheWholeInterfaceRegistersIntoOneState)
{
    wf::ScriptHost* host = wf::ScriptHost::Instance();
    RegisterScriptInterface(host->GetState());
    // A failed assert in the script makes DoString return false, so each global named here has to
    // exist after the registration.
    EXPECT_TRUE(host->DoString("assert(type(MLog) == 'function' and type(MSetLogLevel) == 'function')"
                               " assert(Point and Rect and TableToDWORD and TestPointInRect)"));
}

} // namespace
