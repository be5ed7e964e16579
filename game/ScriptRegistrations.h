/*
 * Declares the registration functions with one shared signature, so that their addresses fit in a
 * table and the whole script interface can be bound by a single call.
 */
#pragma once
// Every registration of the script interface, called once each by the program
// entry in the order of ScriptRegistrationTable (bases before derived classes).
struct lua_State;

void RegisterLogLuaApi(lua_State* L);
void RegisterObjectLuaApi(lua_State* L);
void RegisterCompositeObjectLuaApi(lua_State* L);
void RegisterElementLuaApi(lua_State* L);
void RegisterSpriteLuaApi(lua_State* L);
void RegisterGUIElementLuaApi(lua_State* L);
void RegisterSpriteElementLuaApi(lua_State* L);
void RegisterParticleSystemLuaApi(lua_State* L);
void RegisterConsoleLuaApi(lua_State* L);
void RegisterApplicationLuaApi(lua_State* L);
void RegisterCursorLuaApi(lua_State* L);
void RegisterTimerLuaApi(lua_State* L);
void RegisterMovieElementLuaApi(lua_State* L);
void RegisterAnimatorLuaApi(lua_State* L);
void RegisterRenderClipperLuaApi(lua_State* L);
void RegisterCompositionElementLuaApi(lua_State* L);
void RegisterCompositionSequenceLuaApi(lua_State* L);
void RegisterMorvexAppLuaApi(lua_State* L);
void RegisterTransformLinkerLuaApi(lua_State* L);
void RegisterGeometryLuaApi(lua_State* L);
void RegisterDebugLogLuaApi(lua_State* L);
void RegisterRandomAnimationHelperLuaApi(lua_State* L);
void RegisterEventDispatcherLuaApi(lua_State* L);
void RegisterEventLuaApi(lua_State* L);
// Scripts get Top, Pop, Push, Clear and GetRoot from this one; Remove and the counts stay on the
// C++ side.
void RegisterScreenStackLuaApi(lua_State* L);
void RegisterScreenLuaApi(lua_State* L);
void RegisterGameScreenLuaApi(lua_State* L);
void RegisterGameObjectLuaApi(lua_State* L);
void RegisterPortalLuaApi(lua_State* L);
void RegisterTaskLuaApi(lua_State* L);
void RegisterMorvexGUIElementLuaApi(lua_State* L);
void RegisterSimplePanelLuaApi(lua_State* L);
void RegisterSimpleLabelLuaApi(lua_State* L);
void RegisterSimpleButtonLuaApi(lua_State* L);
void RegisterGUIEffectLuaApi(lua_State* L);
void RegisterPulsatingEffectLuaApi(lua_State* L);
void RegisterFadeEffectLuaApi(lua_State* L);
void RegisterAudioManagerLuaApi(lua_State* L);
void RegisterSoundElementLuaApi(lua_State* L);
void RegisterVoiceElementLuaApi(lua_State* L);
void RegisterGUIControlLuaApi(lua_State* L);
void RegisterProgressBarLuaApi(lua_State* L);
void RegisterSliderLuaApi(lua_State* L);
void RegisterTextFieldLuaApi(lua_State* L);
void RegisterListViewLuaApi(lua_State* L);
void RegisterButtonLuaApi(lua_State* L);
void RegisterStringTableLuaApi(lua_State* L);

// The table's macro fills the members by position, name first, so their order must not change.
struct ScriptRegistration
{
    // Points to a string literal, which lives as long as the program and is never freed. The walk
    // does not read it.
    const char* name;
    void (*function)(lua_State* L);
};

enum
{
    // Must equal the number of entries in the table: a further registration makes it 48 in the
    // same change.
    ScriptRegistrationCount = 47
};

// The extern matters: a const array at namespace scope would otherwise be local to its source
// file, and other users of this header would not link.
extern const ScriptRegistration ScriptRegistrationTable[ScriptRegistrationCount];

// Calls every registration once, in the table's order.
void RegisterScriptInterface(lua_State* L);
