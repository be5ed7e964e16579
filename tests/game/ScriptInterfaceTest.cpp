// The whole script interface as the games see it: every global, class, base,
// method and property that scripts use, present after the 47 registrations.
#include "foundation/AutoreleasePool.h"
#include "foundation/EngineContext.h"
#include "framework/script/ScriptHost.h"
#include "game/ScriptRegistrations.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TestLog.h"

#include <gtest/gtest.h>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>

// lauxlib.h declares plain C functions and sets no linkage of its own. Without this block the
// calls to luaL_loadstring would be compiled with C++ names and would not link against a Lua
// library built as C.
extern "C"
{
#include <lauxlib.h>
}

#include <string>

namespace
{

// Every name the scripts reach: each class with its script bases (in
// registration order) and its own and inherited members ("__init" for the
// classes that scripts construct); then the global functions. A class whose global name is taken by
// something else ("Animation" is also a function, "Console" the console
// itself) is reached through the expression that follows its name.
const char* const kInterface = R"lua(
classes = {
  {'RefCounter', {}, {'AddRef', 'Autorelease', 'Release'}},
  {'Object', {'RefCounter'}, {'Destroy', 'GetName', 'SetName', 'name', 'order', 'IsVisible', 'SetVisible',
    'Hide', 'Show', 'visible', 'IsPaused', 'SetPaused', 'Go', 'Stop', 'paused', 'AttachTo', 'Detach',
    'Parent', '__tostring'}},
  {'CompositeObject', {'Object'}, {'Add', 'Remove', 'GetChildByName'}},
  {'Element', {'CompositeObject'}, {'GetX', 'SetX', 'x', 'center', 'SetHotSpot', 'GetY', 'SetY', 'y',
    'GetZ', 'SetZ', 'z', 'SetXY', 'GetScale', 'SetScale', 'scale', 'GetScaleX', 'SetScaleX', 'scaleX',
    'GetScaleY', 'SetScaleY', 'scaleY', 'SetScaleXY', 'GetAngle', 'SetAngle', 'angle', 'GetTransparency',
    'SetTransparency', 'transparency', 'GetOpacity', 'SetOpacity', 'opacity', 'GetIgnoresMouse',
    'SetIgnoresMouse', 'ignoresMouse', 'GetIgnoresParentOpacity', 'SetIgnoresParentOpacity',
    'ignoresParentOpacity', 'LinkTo', 'linkWithoutOffset'}},
  {'Sprite', {'RefCounter'}, {'SetHotSpot', 'SetBlendMode', 'GetWidth', 'GetHeight', 'GetHotX', 'GetHotY',
    'GetColor', 'SetColor', 'color', 'GetColorStr', 'generateAlphaTestCache'}},
  {'Animation', {'Sprite'}, {'Play', 'Stop', 'Resume', 'IsPlaying', 'GetMode', 'SetMode', 'mode',
    'GetSpeed', 'SetSpeed', 'speed', 'GetFrames', 'SetFrames', 'frames', 'GetFrame', 'SetFrame', 'frame',
    'SetTextureRect', 'Rewind', 'GetColorStr'}, "CreateAnimationByTextureName('')"},
  {'GUIElement', {'Element'}, {'GetBounds', 'GetAction', 'SetAction', 'SetBounds', 'SetEnabled',
    'IsEnabled', 'enabled', 'Enable', 'Disable'}},
  {'SpriteElement', {'Element'}, {'__init', 'GetAnimation', 'GetTexture', 'SetAnimation', 'GetBlendColor',
    'SetBlendColor', 'blendColor', 'GetBlendMode', 'SetBlendMode', 'blendMode', 'GetHitTestBoundsOnly',
    'SetHitTestBoundsOnly', 'hitTestBoundsOnly'}},
  {'ParticleSystem', {'Element'}, {'MoveTo', 'SetEmiterRect', 'GetEmiterRect', 'GetParticleSprite',
    'Fire'}},
  {'Console', {'Element'}, {'Log', 'BlockExecution', 'RegisterCommand'}, 'Console'},
  {'Application', {'CompositeObject'}, {'PerformExit', 'IsFullScreen', 'SetFullScreen',
    'DropTextureCache', 'Minimize', 'GetScreenWidth', 'GetScreenHeight', 'setAsScreensaver',
    'setWallpaper', 'runProcess', 'saveToDesktop', 'saveToDocuments', 'getSavePathToDocuments',
    'autohideCursor'}},
  {'Cursor', {}, {'GetAngle', 'SetAngle', 'angle', 'GetName', 'name', 'GetAnimation'}},
  {'Timer', {'Object'}, {'SetTimeToFire', 'GetTimeToFire', 'timeToFire', 'cyclic'}},
  {'MovieElement', {'SpriteElement'}, {'PlayMovie', 'StopMovie', 'IsPlaying', 'SetRepeat', 'setVolume'}},
  {'Animator', {'Object'}, {'__init', 'setFPS', 'SetMode', 'SetKey', 'Play', 'SetLifeTime', 'SetAnimationTime',
    'PlayAt', 'SetToStart', 'SetToFinish', 'Shift', 'reserve', 'EraseAllKeys'}},
  {'RenderClipper', {}, {'SetClippingRect', 'ResetClippingRect', 'AssignClippingRect'}},
  {'CompositionElement', {'SpriteElement'}, {'GetTexture', 'GetEffector', 'SetParentElement'}},
  {'CompositionSequence', {'CompositionElement', 'RenderClipper'}, {'Play', 'PlayAt', 'GetDuration',
    'SetDuration', 'SetZeroDuration', 'duration', 'GetSpeed', 'SetSpeed', 'speed', 'IsCyclic',
    'SetCyclic', 'cyclic', 'Rewind', 'RewindChildren', 'DestroysOnEnd', 'SetDestroysOnEnd', 'Pause',
    'Resume', 'GetCurrentTime', 'SetEndAction', 'ClearEndAction', 'GetElementByName', 'IsPaused',
    'AddElement', 'RegisterParentInfo', 'ResolveParentInformation', 'SetClippingRect', 'GetEffector'}},
  {'MorvexApp', {'Application'}, {'GetMainScreenStack', 'AddCursor', 'GetCursorByName',
    'SetDefaultCursor', 'DisplayMessage', 'GetCursorDisplayMode', 'SetCursorDisplayMode',
    'SetCursorVisible', 'GetCursorVisible', 'PerformExit', 'Add'}},
  {'vector_string', {}, {'__init', 'push_back', 'get', 'size', 'erase'}},
  {'OutputStream', {'RefCounter'}, {'SerializePair', 'WriteNumber', 'WriteString'}},
  {'IInputStream', {'RefCounter'}, {'ReadNumber', 'ReadString', 'testCheckSum'}},
  {'LinkAnimationHelper', {'Element'}, {'SetTransformTarget', 'SetTransformSource'}},
  {'Point', {}, {'__init', 'x', 'y'}},
  {'Rect', {}, {'origin', 'size', 'minX', 'minY', 'maxX', 'maxY', 'width', 'height'}},
  {'RandomAnimationHelper', {'Element'}, {'SetRandomSeed', 'SetIntervalDistribution',
    'SetWaitAnimationToAnd', 'SetTargetAnimation'}},
  {'EventDispatcher', {}, {'addEventListener', 'removeEventListener', 'dispatchEvent'}},
  {'Event', {'RefCounter'}, {'__init', 'Stop', 'GetOrigin', 'GetPhase', 'GetType', 'IsStopped', 'type', 'origin',
    'phase', 'stopped'}},
  {'ScreenStack', {'RefCounter'}, {'Top', 'Pop', 'Push', 'Clear', 'GetRoot'}},
  {'BaseScreen', {'Element'}, {'GetX', 'Add'}},
  {'Screen', {'BaseScreen'}, {'__init', 'CreateObject', 'GetElementByName', 'FindFirstElementByString', 'onUpdate',
    'onLeftMouseDown', 'onLeftMouseUp', 'onRightMouseDown', 'onRightMouseUp', 'onKeyDown', 'onKeyUp',
    'Load', 'Unload', 'Leave', 'Enter', 'onLeave', 'onEnter', 'FadeIn', 'FadeOut', 'GetScreenStack',
    'SetScreenStack'}},
  {'GameScreen', {'Screen'}, {'__init', 'CreateObject', 'RemoveObject', 'DestroyObject', 'GetGameObjectByName',
    'GetRandomObject', 'GetRandomObjects', 'GetRandomObjectsIndices', 'GetObjectAtIndex',
    'onGameObjectLeftDown', 'onGameObjectLeftUp', 'onGameObjectRightDown', 'onGameObjectRightUp',
    'onGameObjectClick', 'onLeftMouseDown', 'onRightMouseDown', 'GetTask', 'SetTask', 'SetObjectsRoot',
    'GetAllObjects', 'onUpdate', 'onKeyDown'}},
  {'GameObject', {'SpriteElement', 'EventDispatcher'}, {'AddListener', 'AddParticleSystem',
    'GetParticleSystemByIndex', 'GetBounds', 'SetCursorName', 'AttachJumpTo', 'ReplaceBy',
    'dispatchEvent', 'GetAnimation'}},
  {'Portal', {'GameObject'}, {'GetDestination', 'AddListener'}},
  {'Task', {'EventDispatcher', 'RefCounter'}, {'__init', 'GetName', 'SetName', 'SetComplete', 'IsComplete',
    'complete', 'IsSubtasksComplete', 'IsTotalComplete', 'OnComplete', 'OnSubtaskChanges', 'Evaluate',
    'GetParentTask', 'AddSubtask', 'GetSubtasksNumber', 'GetSubtaskByIndex', 'GetSubtaskByName',
    'SetOnCompleteAction', 'addEventListener', 'Release'}},
  {'MorvexGUIElement', {'GUIElement', 'EventDispatcher'}, {'SetEffect', 'SetCursorName', 'SetSuspended',
    'IsSuspended', 'suspended', 'SetAction', 'dispatchEvent'}},
  {'SimplePanel', {'MorvexGUIElement'}, {'GetBgTexture', 'SetBgTexture', 'GetBgColor', 'SetBgColor'}},
  {'SimpleLabel', {'MorvexGUIElement'}, {'SetTextAlignment', 'GetText', 'SetText', 'GetTextColor',
    'SetTextColor', 'GetBgColor', 'SetBgColor', 'SetFont', 'SetFontScale', 'SetFontTracking',
    'SetFontSpacing'}},
  {'SimpleButton', {'MorvexGUIElement'}, {'SetTexture', 'GetTexture', 'GetCaption', 'SetSwitchMode',
    'IsSwitch', 'SetHoverState', 'HasHoverState', 'SetSwitch', 'GetSwitch', 'GetHitTestBoundsOnly',
    'SetHitTestBoundsOnly', 'hitTestBoundsOnly', 'SetActionSound', 'SetHoverSound', 'attachToMouse',
    'detachFromMouse', 'SetDoubleAction', 'SetRightAction'}},
  {'BaseEffect', {}, {'IsSuspendTarget', 'GetDuration', 'GetRepeatCount', 'IsLooped'}},
  {'PulsatingEffect', {'BaseEffect'}, {'__init', 'SetFading', 'IsFading', 'IsLooped'}},
  {'FadeEffect', {'BaseEffect'}, {'GetDuration'}},
  {'AudioManager', {}, {'soundVolume', 'musicVolume', 'voiceVolume', 'addSound', 'addMusic', 'addVoice',
    'playSound', 'PlaySound', 'StopSound', 'stopSound', 'PlayMusic', 'playMusic', 'pauseMusic',
    'resumeMusic', 'IsMusicPlaying', 'isMusicPlaying', 'StopMusic', 'stopMusic'}},
  {'SoundElement', {'Object'}, {'__init', 'Play', 'StopSound', 'IsPlaying', 'GetVolume', 'SetVolume', 'volume'}},
  {'VoiceElement', {'Object'}, {'__init', 'Play', 'StopSound', 'IsPlaying', 'GetVolume', 'SetVolume', 'volume'}},
  {'GUIControl', {'Element', 'RenderClipper'}, {'SetRect', 'GetRect', 'GetTag', 'SetTag', 'tag',
    'GetAction', 'SetAction', 'IsEnabled', 'SetEnabled', 'enabled', 'Enable', 'Disable', 'SetActionSound',
    'SetOverSound', 'SetAttribute', 'GetKeyEquivalent', 'SetKeyEquivalent', 'keyEquivalent',
    'SetClippingRect'}},
  {'ProgressBar', {'GUIControl'}, {'GetValue', 'SetValue', 'value', 'GetProgress', 'SetProgress',
    'progress', 'GetVerticalMargin', 'SetVerticalMargin', 'verticalMargin', 'GetHorizontalMargin',
    'SetHorizontalMargin', 'horizontalMargin', 'SetBackgroundTexture', 'SetProgressTexture'}},
  {'Slider', {'ProgressBar'}, {'GetKnobSize', 'SetKnobSize', 'knobSize', 'IsContinuous', 'SetContinuous',
    'continuous', 'IsHorizontal', 'SetHorizontal', 'horizontal', 'SetBackgroundTexture', 'GetKnobTexture',
    'SetKnobTexture', 'progress'}},
  {'TextField', {'GUIControl'}, {'GetText', 'SetText', 'text', 'IsEditable', 'SetEditable', 'editable',
    'GetMaxLength', 'SetMaxLength', 'maxLength', 'GetAcceptsSeparatorCharacters',
    'SetAcceptsSeparatorCharacters', 'acceptsSeparatorCharacters'}},
  {'ListView', {'GUIControl'}, {'AddItem', 'RemoveAllItems', 'SelectItem', 'GetSelectedItem',
    'SetSelectionColor', 'GetSelectedPos', 'SetSelectedPos', 'selectedPos', 'GetSelectionAnimation',
    'SetSelectionAnimation'}},
  {'wfButton', {'GUIControl'}, {'__init', 'GetCaption', 'GetHint', 'GetTitle', 'SetTitle', 'title', 'SetTexture',
    'GetTexture', 'SetMode'}},
}
functions = {
  'MLog', 'MSetLogLevel',
  'SetStringTable', 'GetLocalizedString', 'SetNamedStringTable',
  'CreateAnimationByTextureName', 'Animation', 'CreateAnimation',
  'DebugLog', 'TableToDWORD', 'TestPointInRect',
  'DoFile', 'GetMousePosX', 'GetMousePosY', 'GetApplication',
  'CreateTimer', 'CreateEchoTimer',
  'CreateCursorByTextureName',
  'CreateSprite', 'CreateCompositionElement', 'CreateCompositionSequence',
  'CreateAnimator', 'MakePositionKeysBySpline',
  'CreateParticleSystem',
  'GetAudioManager', 'PlaySound', 'LoadVoice', 'LoadSound', 'LoadMusic', 'GetVoiceVolume',
  'GetSoundVolume', 'GetMusicVolume', 'SetVoiceVolume', 'SetSoundVolume', 'SetMusicVolume',
  'CreateSound', 'CreateVoice',
  'CreateMovie',
  'CreateButton', 'CreateListView', 'CreateTextField', 'CreateProgressBar', 'CreateSlider',
  'ShowConsole',
  'OpenDemoURL', 'OpenSurveyURL', 'DeleteProfileFile', 'CreateProfileSerializer',
  'CreateProfileDeserializer', 'GetProfilePath', 'FileExists', 'FillCredits', 'CaseInsensitiveCompare', 'GetMorvex',
  'ExplodeString', 'IsThisElement',
  'CreateScreen',
  'CreateFadeEffect',
  'CreateSimpleButton',
  'CreateSimpleLabel',
  'CreateSimplePanelSolid', 'CreateSimplePanelTextured',
  'LinkElementsTranformations',
  'CreateRandomAnimationHelper',
}
)lua";

// The luabind class of a class object or of an instance, or null.
luabind::detail::class_rep* ClassAt(lua_State* L, int index)
{
    // The userdata behind a class object is the class_rep itself, so the cast holds only after
    // this check. An instance's userdata is an object_rep, with a different layout, and has to go
    // through the branch below.
    if (luabind::detail::is_class_rep(L, index))
        return static_cast<luabind::detail::class_rep*>(lua_touserdata(L, index));
    // This branch serves the two entries that are reached by an expression: the expression yields
    // an instance instead of a class object, and the instance leads back to its class.
    // get_instance answers null for a value that is not a luabind object.
    if (luabind::detail::object_rep* instance = luabind::detail::get_instance(L, index))
        return instance->crep();
    // Nil ends up here, which is what _G[name] gives for a class that was not registered. The null
    // becomes a nil class name in DescribeClass, and the test then reports the class as missing.
    return nullptr;
}

// (value) -> class name, {base names}, {member = true}; nil for a value that
// is neither a class nor an instance of one. The members are those that an
// instance finds, inherited ones included.
int DescribeClass(lua_State* L)
{
    // The value to describe is argument 1, so it sits at stack index 1 for the whole call, and the
    // results are pushed above it from index 2 on. The index matters for the relative offsets used
    // in the loops below.
    luabind::detail::class_rep* crep = ClassAt(L, 1);
    // Returning a single nil leaves the caller's classBases and classMembers nil as well. The
    // calling chunk therefore compares the class name first and looks at the other two in its else
    // branch only.
    if (!crep)
    {
        lua_pushnil(L);
        return 1;
    }
    // The three results are pushed in the order in which they are returned: name at index 2, base
    // list at 3, member set at 4. The name belongs to the class found, so a global that holds some
    // other class under the expected name is noticed.
    lua_pushstring(L, crep->name());
    lua_newtable(L);
    int i = 0;
    // The order of the bases is kept, because the test joins them with commas and compares the
    // text. CompositionSequence, for example, has to give exactly
    // "CompositionElement,RenderClipper"; a swapped, missing or additional base changes that text.
    for (luabind::detail::class_rep* base : crep->bases())
    {
        lua_pushstring(L, base->name());
        // The base name is on top and the list just below it, hence -2, and lua_rawseti pops the
        // name again. The counter is raised before use, so the first base lands at index 1, where
        // table.concat starts reading.
        lua_rawseti(L, -2, ++i);
    }
    lua_newtable(L);
    // This puts the class's own member table on top, at index 5. It is copied key by key into the
    // plain table at index 4, so the script gets a simple set of names and not the table that
    // luabind works with.
    crep->get_table(L);
    // A nil key tells lua_next to start from the beginning. From here on, the top of the stack has
    // to be the current key whenever lua_next is called, with the table being walked right below
    // it.
    lua_pushnil(L);
    while (lua_next(L, -2))
    {
        // lua_next left the key at index 6 and the member's value at 7. The value is of no
        // interest, since the set records names only, so it is dropped before the key is copied.
        lua_pop(L, 1);
        // lua_settable consumes the key it is given, while lua_next needs the same key to find the
        // following entry. The copy goes into the set and the original stays on top for the next
        // round.
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        // With the key at 6, its copy at 7 and the boolean at 8, offset -5 is index 4, the member
        // set. The call pops the copy and the boolean and leaves the key on top. Any push added to
        // this loop shifts the offset.
        lua_settable(L, -5);
    }
    // At the end of the walk lua_next pops the last key and pushes nothing, so the member table is
    // on top again. It has to go, because Lua takes the topmost three values as the results.
    lua_pop(L, 1);
    return 3;
}

// Opens a script state with the complete interface and places the expected lists next to it as Lua
// globals. The comparison itself then runs as a Lua chunk, with DescribeClass as its one view into
// luabind, so a class is looked up in the way a script would reach it.
class ScriptInterfaceTest : public testing_support::ScriptFixture
{
protected:
    void SetUp() override
    {
        // The state has to be open and the interface registered before the following lines use L
        // and host. The expected lists are plain names and would load without any of the classes;
        // it is the tests that need the registrations.
        Open({RegisterScriptInterface});
        lua_register(L, "DescribeClass", &DescribeClass);
        // Running the text defines the globals "classes" and "functions". A syntax error in the
        // lists fails here, and Google Test then skips the test body, which would otherwise stop
        // at ipairs(nil) with a misleading message.
        ASSERT_TRUE(host->DoString(kInterface));
    }

    // The lists are test data held in globals, so they are dropped and collected here. Lua needs
    // no separator between the two assignments and the call.
    void TearDown() override { host->DoString("classes = nil functions = nil collectgarbage()"); }

    // The text a chunk returns, or its error.
    std::string Run(const char* chunk)
    {
        // Neither return below pops the value it reads, so the stack is left to this guard. The
        // returned std::string is built before the guard is destroyed, which means the text is
        // copied while its Lua string is still on the stack.
        wf::ScriptHost::StackGuard guard(L);
        // A chunk that does not compile is not called, since || stops at the first failure. In
        // both cases the message is on top of the stack. The "(error) " prefix keeps a failed
        // chunk from matching an expected answer such as "all there".
        if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            return std::string("(error) ") + lua_tostring(L, -1);
        // lua_isstring also accepts numbers, which come back as their text. Nil, a boolean or a
        // table gives "(no text)", so a chunk that wants to report a boolean has to pass it
        // through tostring first.
        return lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no text)";
    }
};

// Gathers every difference before judging, so a single run names them all, for example
// "Sprite.color; Timer bases RefCounter". The check goes one way for members and functions: an
// additional one that the lists do not mention passes, while bases have to match exactly. When a
// class is absent or wrong, its bases and members are not reported separately.
TEST_F(ScriptInterfaceTest, EveryClassBaseMemberAndFunctionIsThere)
{
    // For an entry with a fourth field, as with 'Console', the chunk compiles "return Console" and
    // describes the resulting instance; the other entries are looked up in _G by name. A bad
    // expression raises through assert, and Run turns that into an "(error) " answer that fails
    // the comparison.
    EXPECT_EQ(Run("local missing = {}\n"
                  "local function miss(text) missing[#missing + 1] = text end\n"
                  "for _, entry in ipairs(classes) do\n"
                  "  local name, bases, members, reach = entry[1], entry[2], entry[3], entry[4]\n"
                  "  local value = reach and assert(loadstring('return ' .. reach))() or _G[name]\n"
                  "  local className, classBases, classMembers = DescribeClass(value)\n"
                  "  if className ~= name then miss('class ' .. name)\n"
                  "  else\n"
                  "    if table.concat(classBases, ',') ~= table.concat(bases, ',') then\n"
                  "      miss(name .. ' bases ' .. table.concat(classBases, ','))\n"
                  "    end\n"
                  "    for _, member in ipairs(members) do\n"
                  "      if not classMembers[member] then miss(name .. '.' .. member) end\n"
                  "    end\n"
                  "  end\n"
                  "end\n"
                  "for _, name in ipairs(functions) do\n"
                  "  if type(_G[name]) ~= 'function' then miss(name) end\n"
                  "end\n"
                  "return #missing == 0 and 'all there' or table.concat(missing, '; ')"),
              "all there");
}

// A class that scripts cannot construct would otherwise inherit its base's
// constructor and build a base object under its name.
TEST_F(ScriptInterfaceTest, ClassesWithoutAScriptConstructorRefuseOne)
{
    // Each row pairs a constructor call with a part of the message it has to raise. Where a
    // creating function is named in the message, the row pins that hint too, because it is what a
    // script writer gets to see.
    const struct
    {
        const char* call;
        const char* error;
    } refused[] = {
        {"CompositionElement()", "CompositionElement has no constructor: use CreateCompositionElement"},
        {"CompositionSequence()", "CompositionSequence has no constructor: use CreateCompositionSequence"},
        {"MovieElement()", "MovieElement has no constructor: use CreateMovie"},
        {"GameObject()", "GameObject has no constructor: use a game screen's CreateObject"},
        {"Portal()", "Portal has no constructor"},
    };
    // All rows run even when one fails, because the EXPECT macros do not end the test. The call is
    // streamed into both messages so that a failure shows which class it belongs to.
    for (const auto& entry : refused)
    {
        // pcall turns the raised error into values, so the chunk itself succeeds and returns one
        // line: "false " followed by the message. Had the constructor worked, the line would begin
        // with "true " and continue with the object's text.
        const std::string chunk = std::string("local ok, e = pcall(function() return ") + entry.call +
                                  " end) return tostring(ok) .. ' ' .. tostring(e)";
        const std::string answer = Run(chunk.c_str());
        // "false " is six characters long, so this compares just the start of the answer. It also
        // fails for an answer beginning with "(error) ", which would mean that the chunk broke
        // before its pcall could report anything.
        EXPECT_EQ(answer.compare(0, 6, "false "), 0) << entry.call << ": " << answer;
        // The message is searched for and not compared as a whole, because Lua or the binding may
        // put a source position in front of it.
        EXPECT_NE(answer.find(entry.error), std::string::npos) << entry.call << ": " << answer;
    }
    // The bases keep theirs.
    EXPECT_EQ(Run("local s = SpriteElement() s:Release() return s:GetTexture() == nil and 'made' or 'odd'"),
              "made");
}

} // namespace
