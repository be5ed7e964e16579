/*
 * Plays a fixed credits list into a script object as a series of method calls. FillCredits checks
 * the display, sends the logo, passes each section to FillSection and finishes with the closing
 * line. Every step returns a bool that its caller tests, so the first failed call ends the whole
 * run.
 */
#include "game/Credits.h"

#include "foundation/Log.h"
#include "framework/script/ScriptHost.h"

#include <vector>

namespace
{

const char* const kLogo = "data/textures/gui/main_menu_screen/logo.png";

struct CreditsSection
{
    const char* title;
    std::vector<const char*> entries;
};

// Table order is display order, for sections and for the entries within them. The structs hold
// bare pointers, so the texts must be literals or otherwise outlive the table.
const CreditsSection kSections[] = {
    {"Executive Producer", {"The morvex project"}},
    {"Development Manager", {"morvex release coordination"}},
    {"Game Design", {"morvex design group", "morvex puzzle workshop"}},
    {"Additional Game Design", {"morvex community designers"}},
    {"Art Director", {"morvex art group"}},
    {"Artists",
     {"morvex backgrounds", "morvex characters", "morvex props", "morvex interface art", "morvex effects",
      "morvex cursors", "morvex fonts", "morvex title art", "morvex concept sketches"}},
    {"3D Modeling", {"morvex models", "morvex scene blocking", "morvex lighting"}},
    {"Animations", {"morvex character animation", "morvex scene animation", "morvex interface animation"}},
    {"Technical Director", {"morvex engine group"}},
    {"Programming", {"morvex foundation", "morvex renderer", "morvex framework", "morvex game layer"}},
    {"Sound Design", {"morvex music", "morvex sound effects", "morvex ambience"}},
    {"Storyline", {"morvex story group"}},
    {"Editing", {"morvex text editors"}},
    {"QA Lead", {"morvex test group"}},
    {"Quality Assurance",
     {"morvex test group", "morvex play-testers", "morvex regression runs", "morvex sanitizer builds",
      "morvex fault reporters"}},
    {"Voice Artists",
     {"morvex narrator", "morvex lead voice", "morvex supporting voices", "morvex crowd voices",
      "morvex voice direction"}},
    {"Administrator", {"morvex build and tools"}},
    {"Special Thanks",
     {"Everyone who played early builds", "Everyone who reported a fault",
      "The authors of the free libraries", "The packagers of those libraries", "Our families and friends",
      "You, for playing"}},
};

const char* const kClosingLine = "Made with the morvex engine. All rights reserved by its contributors.";

// One method call of the display; false when it failed (the script host's
// handler has logged why).
template <class... A> bool Call(const luabind::object& display, const char* method, const A&... args)
{
    // CallMethod reports success as 0, which is turned into true here so that calls can be chained
    // with &&.
    return wf::ScriptHost::Instance()->CallMethod(display, method, args...) == 0;
}

bool Space(const luabind::object& display)
{
    return Call(display, "addSpace");
}

bool Heading(const luabind::object& display, const char* text)
{
    return Call(display, "addHeading2", ph::string(text));
}

// Game Design, with two entries, makes four calls: one title, two headings and one space. A
// section without entries would still get its title and space.
bool FillSection(const luabind::object& display, const CreditsSection& section)
{
    if (!Call(display, "addTitle", ph::string(section.title)))
        return false;
    for (const char* entry : section.entries)
        if (!Heading(display, entry))
            return false;
    return Space(display);
}

} // namespace

bool FillCredits(const luabind::object& display)
{
    // The validity test comes first, so that luabind::type is not asked about an object without a
    // Lua state; LUA_TNONE then fails the check below.
    const int type = display.is_valid() ? luabind::type(display) : LUA_TNONE;
    if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA)
    {
        LOG(1) << "FillCredits needs a credits display object";
        return false;
    }
    if (!Call(display, "addImage", ph::string(kLogo)) || !Space(display))
        return false;
    for (const CreditsSection& section : kSections)
        if (!FillSection(display, section))
            return false;
    // The last section has already added a space, so the closing line follows three in a row.
    return Space(display) && Space(display) && Heading(display, kClosingLine);
}
