/*
 * Binds the engine's script interface to a Lua state by walking one fixed table of registration
 * functions from front to back. The table is constant data, so a new registration takes effect
 * once it is declared in the header, added here after its bases and counted in
 * ScriptRegistrationCount. The walk keeps no record of the states it has already served.
 */
#include "game/ScriptRegistrations.h"

// Builds an entry from a single function name, so that text and pointer cannot disagree:
// RegisterLogLuaApi gives the string "RegisterLogLuaApi" and the address of that function.
#define MORVEX_REGISTRATION(f)                                                                               \
    {                                                                                                        \
#f, &f                                                                                               \
    }

// The bound is the header's constant, not the length of the list. An entry too many does not
// compile; one too few compiles and leaves a null function at the end, which
// RegisterScriptInterface would call.
const ScriptRegistration ScriptRegistrationTable[ScriptRegistrationCount] = {
    MORVEX_REGISTRATION(RegisterLogLuaApi),
    MORVEX_REGISTRATION(RegisterObjectLuaApi),
    MORVEX_REGISTRATION(RegisterCompositeObjectLuaApi),
    MORVEX_REGISTRATION(RegisterElementLuaApi),
    MORVEX_REGISTRATION(RegisterSpriteLuaApi),
    MORVEX_REGISTRATION(RegisterGUIElementLuaApi),
    MORVEX_REGISTRATION(RegisterSpriteElementLuaApi),
    MORVEX_REGISTRATION(RegisterParticleSystemLuaApi),
    MORVEX_REGISTRATION(RegisterConsoleLuaApi),
    MORVEX_REGISTRATION(RegisterApplicationLuaApi),
    MORVEX_REGISTRATION(RegisterCursorLuaApi),
    MORVEX_REGISTRATION(RegisterTimerLuaApi),
    MORVEX_REGISTRATION(RegisterMovieElementLuaApi),
    MORVEX_REGISTRATION(RegisterAnimatorLuaApi),
    MORVEX_REGISTRATION(RegisterRenderClipperLuaApi),
    MORVEX_REGISTRATION(RegisterCompositionElementLuaApi),
    MORVEX_REGISTRATION(RegisterCompositionSequenceLuaApi),
    MORVEX_REGISTRATION(RegisterMorvexAppLuaApi),
    MORVEX_REGISTRATION(RegisterTransformLinkerLuaApi),
    MORVEX_REGISTRATION(RegisterGeometryLuaApi),
    MORVEX_REGISTRATION(RegisterDebugLogLuaApi),
    MORVEX_REGISTRATION(RegisterRandomAnimationHelperLuaApi),
    MORVEX_REGISTRATION(RegisterEventDispatcherLuaApi),
    MORVEX_REGISTRATION(RegisterEventLuaApi),
    MORVEX_REGISTRATION(RegisterScreenStackLuaApi),
    MORVEX_REGISTRATION(RegisterScreenLuaApi),
    MORVEX_REGISTRATION(RegisterGameScreenLuaApi),
    MORVEX_REGISTRATION(RegisterGameObjectLuaApi),
    MORVEX_REGISTRATION(RegisterPortalLuaApi),
    MORVEX_REGISTRATION(RegisterTaskLuaApi),
    MORVEX_REGISTRATION(RegisterMorvexGUIElementLuaApi),
    MORVEX_REGISTRATION(RegisterSimplePanelLuaApi),
    MORVEX_REGISTRATION(RegisterSimpleLabelLuaApi),
    MORVEX_REGISTRATION(RegisterSimpleButtonLuaApi),
    MORVEX_REGISTRATION(RegisterGUIEffectLuaApi),
    MORVEX_REGISTRATION(RegisterPulsatingEffectLuaApi),
    MORVEX_REGISTRATION(RegisterFadeEffectLuaApi),
    MORVEX_REGISTRATION(RegisterAudioManagerLuaApi),
    MORVEX_REGISTRATION(RegisterSoundElementLuaApi),
    MORVEX_REGISTRATION(RegisterVoiceElementLuaApi),
    MORVEX_REGISTRATION(RegisterGUIControlLuaApi),
    MORVEX_REGISTRATION(RegisterProgressBarLuaApi),
    MORVEX_REGISTRATION(RegisterSliderLuaApi),
    MORVEX_REGISTRATION(RegisterTextFieldLuaApi),
    MORVEX_REGISTRATION(RegisterListViewLuaApi),
    MORVEX_REGISTRATION(RegisterButtonLuaApi),
    MORVEX_REGISTRATION(RegisterStringTableLuaApi),
};

// The state is passed on unchecked, and an exception from one registration ends the walk before
// the later entries run.
void RegisterScriptInterface(lua_State* L)
{
    for (const ScriptRegistration& r : ScriptRegistrationTable)
        r.function(L);
}
