// Physical keys to Windows virtual-key codes and set-1 scan codes.
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Internal.h"

#include <SDL.h>

namespace
{

// One row ties a physical key to its two Windows names. The scan code's low byte is the code
// itself and 0x100 is a flag beside it, so 0x11D is code 0x1D with the extended mark.
struct KeyEntry
{
    SDL_Scancode scancode;
    int vk;
    UINT scan; // set-1 scan code, 0x100 marks an extended key
};

// Lookups walk the rows from the top and stop at the first match, so order matters where a value
// occurs twice. VK_RETURN is in two rows: main Enter (0x1C) stands before keypad Enter (0x11C), so
// a search by virtual key finds 0x1C and reports a key that is not extended. Moving the keypad row
// up would change that answer.
const KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01},
    {SDL_SCANCODE_1, '1', 0x02},
    {SDL_SCANCODE_2, '2', 0x03},
    {SDL_SCANCODE_3, '3', 0x04},
    {SDL_SCANCODE_4, '4', 0x05},
    {SDL_SCANCODE_5, '5', 0x06},
    {SDL_SCANCODE_6, '6', 0x07},
    {SDL_SCANCODE_7, '7', 0x08},
    {SDL_SCANCODE_8, '8', 0x09},
    {SDL_SCANCODE_9, '9', 0x0A},
    {SDL_SCANCODE_0, '0', 0x0B},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F},
    {SDL_SCANCODE_Q, 'Q', 0x10},
    {SDL_SCANCODE_W, 'W', 0x11},
    {SDL_SCANCODE_E, 'E', 0x12},
    {SDL_SCANCODE_R, 'R', 0x13},
    {SDL_SCANCODE_T, 'T', 0x14},
    {SDL_SCANCODE_Y, 'Y', 0x15},
    {SDL_SCANCODE_U, 'U', 0x16},
    {SDL_SCANCODE_I, 'I', 0x17},
    {SDL_SCANCODE_O, 'O', 0x18},
    {SDL_SCANCODE_P, 'P', 0x19},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, 0x1D},
    {SDL_SCANCODE_A, 'A', 0x1E},
    {SDL_SCANCODE_S, 'S', 0x1F},
    {SDL_SCANCODE_D, 'D', 0x20},
    {SDL_SCANCODE_F, 'F', 0x21},
    {SDL_SCANCODE_G, 'G', 0x22},
    {SDL_SCANCODE_H, 'H', 0x23},
    {SDL_SCANCODE_J, 'J', 0x24},
    {SDL_SCANCODE_K, 'K', 0x25},
    {SDL_SCANCODE_L, 'L', 0x26},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B},
    {SDL_SCANCODE_Z, 'Z', 0x2C},
    {SDL_SCANCODE_X, 'X', 0x2D},
    {SDL_SCANCODE_C, 'C', 0x2E},
    {SDL_SCANCODE_V, 'V', 0x2F},
    {SDL_SCANCODE_B, 'B', 0x30},
    {SDL_SCANCODE_N, 'N', 0x31},
    {SDL_SCANCODE_M, 'M', 0x32},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, VK_LMENU, 0x38},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A},
    {SDL_SCANCODE_F1, VK_F1, 0x3B},
    {SDL_SCANCODE_F2, VK_F1 + 1, 0x3C},
    {SDL_SCANCODE_F3, VK_F1 + 2, 0x3D},
    {SDL_SCANCODE_F4, VK_F1 + 3, 0x3E},
    {SDL_SCANCODE_F5, VK_F1 + 4, 0x3F},
    {SDL_SCANCODE_F6, VK_F1 + 5, 0x40},
    {SDL_SCANCODE_F7, VK_F1 + 6, 0x41},
    {SDL_SCANCODE_F8, VK_F1 + 7, 0x42},
    {SDL_SCANCODE_F9, VK_F1 + 8, 0x43},
    {SDL_SCANCODE_F10, VK_F1 + 9, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x145},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0x57},
    {SDL_SCANCODE_F12, VK_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x11C},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL, 0x11D},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x135},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x137},
    {SDL_SCANCODE_RALT, VK_RMENU, 0x138},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45},
    {SDL_SCANCODE_HOME, VK_HOME, 0x147},
    {SDL_SCANCODE_UP, VK_UP, 0x148},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x149},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x14B},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x14D},
    {SDL_SCANCODE_END, VK_END, 0x14F},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x150},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x151},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x152},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x153},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x15B},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x15C},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x15D},
};

// With Num Lock off the keypad digits are the navigation keys.
int KeypadNavigation(int vk)
{
    // The digit codes are consecutive, so the difference is the digit itself: VK_NUMPAD0 + 7 gives
    // 7 and becomes VK_HOME. A code outside the ten digits falls to the default and comes back
    // unchanged.
    switch (vk - VK_NUMPAD0)
    {
    case 0:
        return VK_INSERT;
    case 1:
        return VK_END;
    case 2:
        return VK_DOWN;
    case 3:
        return VK_NEXT;
    case 4:
        return VK_LEFT;
    case 5:
        return VK_CLEAR;
    case 6:
        return VK_RIGHT;
    case 7:
        return VK_HOME;
    case 8:
        return VK_UP;
    case 9:
        return VK_PRIOR;
    default:
        return vk;
    }
}

// The pointer refers to the static table, so it stays valid and must not be freed. It is null for
// a code without a row, such as the side-neutral VK_SHIFT, and callers have to test for that.
const KeyEntry* FindByVk(int vk)
{
    for (const KeyEntry& k : kKeys)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

} // namespace

namespace win32
{

// Returns 0 for a key that has no row; the SDL event code takes 0 as "send nothing".
int VkFromScancode(int scancode, bool numLock)
{
    for (const KeyEntry& k : kKeys)
        if (k.scancode == scancode)
        {
            // The keypad period has the code VK_DECIMAL, which lies outside the digit range tested
            // next, so it needs a case of its own.
            if (k.scancode == SDL_SCANCODE_KP_PERIOD && !numLock)
                return VK_DELETE;
            // Only the ten digits depend on Num Lock here. The keypad's operators and Enter fall
            // through and keep their table code in either state.
            if (k.vk >= VK_NUMPAD0 && k.vk <= VK_NUMPAD9 && !numLock)
                return KeypadNavigation(k.vk);
            return k.vk;
        }
    return 0;
}

UINT ScanFromVk(int vk)
{
    // The table lists modifiers by side only, so a neutral code is first turned into the left key.
    // VK_SHIFT becomes VK_LSHIFT and yields 0x2A; without this step the lookup would find nothing
    // and give 0.
    switch (vk)
    {
    case VK_SHIFT:
        vk = VK_LSHIFT;
        break;
    case VK_CONTROL:
        vk = VK_LCONTROL;
        break;
    case VK_MENU:
        vk = VK_LMENU;
        break;
    default:
        break;
    }
    const KeyEntry* k = FindByVk(vk);
    // The mask removes the extended mark, so VK_UP (0x148) gives 0x48, the same as keypad 8. A
    // caller that must tell them apart also asks IsExtendedVk.
    return k ? (k->scan & 0xFF) : 0;
}

// The second argument is ignored; the answer rests on the table alone. Unknown codes are not
// extended, and neither are the neutral modifiers, which have no row.
bool IsExtendedVk(int vk, int)
{
    const KeyEntry* k = FindByVk(vk);
    return k && (k->scan & 0x100);
}

} // namespace win32

UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    if (mapType == MAPVK_VK_TO_VSC)
        return win32::ScanFromVk(static_cast<int>(code));
    // Low bytes are shared between plain and extended keys, so extended rows are skipped to leave
    // one answer: 0x1D gives VK_LCONTROL, not VK_RCONTROL. A code passed with the 0x100 mark
    // matches no row and gives 0, as does any other map type.
    if (mapType == MAPVK_VSC_TO_VK)
        for (const KeyEntry& k : kKeys)
            if ((k.scan & 0xFF) == code && !(k.scan & 0x100))
                return static_cast<UINT>(k.vk);
    return 0;
}
