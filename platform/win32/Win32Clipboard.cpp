/*
 * Provides global memory blocks and a text clipboard on top of C++ objects and SDL. A handle is a
 * KernelObject pointer, which AsBlock turns back into a block before use. Reading, setting or
 * emptying the clipboard works only between OpenClipboard and CloseClipboard, while the
 * availability query works at any time. The open flag, the private text and the block last handed
 * out are shared by these calls.
 */
#include "platform/win32/Win32Clipboard.h"

#include "platform/win32/Win32Internal.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

struct GlobalBlock : win32::KernelObject
{
    std::vector<char> bytes;
};

// Null for a null handle and for a kernel object of another kind. The cast looks at the object
// itself, so the handle must not have been freed.
GlobalBlock* AsBlock(HGLOBAL memory)
{
    if (!memory)
        return nullptr;
    return dynamic_cast<GlobalBlock*>(static_cast<win32::KernelObject*>(memory));
}

bool isOpen = false;
std::string localText; // the clipboard when the desktop's is not reachable
bool localHasText = false;
GlobalBlock* handedOut = nullptr; // the block GetClipboardData returned last

// UTF-8 to Windows-1252; what the code page lacks becomes '?'.
std::string Utf8ToCp1252(const char* text)
{
    // The characters of bytes 0x80 to 0x9F in order. The five bytes the code page leaves undefined
    // stand for themselves.
    static const uint16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        unsigned code = *p;
        // The number of continuation bytes to follow; -1 marks a malformed sequence.
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (code >= 0x80 && code < 0xC0)
            extra = -1; // a stray continuation byte
        ++p;
        if (extra > 0)
        {
            // Keeps the lead byte's payload bits. For E2 82 AC this leaves 2, then 0x82, then
            // 0x20AC, which is entry 0 and so becomes byte 0x80.
            code &= 0x3Fu >> extra;
            for (int i = 0; i < extra; ++i)
            {
                // The terminating zero fails this test too, so a cut-off sequence cannot run past
                // the end. The byte that failed is not consumed and is decoded on the next turn.
                if ((*p & 0xC0) != 0x80)
                {
                    extra = -1;
                    break;
                }
                code = (code << 6) | (*p++ & 0x3F);
            }
        }
        if (extra < 0)
        {
            out += '?';
            continue;
        }
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        {
            out += static_cast<char>(code);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] == code)
                mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

} // namespace

// The flags are ignored and the memory is always zeroed. A request for 0 bytes gets 1, so
// GlobalLock has an address to return.
HGLOBAL GlobalAlloc(UINT, size_t bytes)
{
    GlobalBlock* block = new GlobalBlock;
    block->bytes.assign(bytes ? bytes : 1, 0);
    return static_cast<win32::KernelObject*>(block);
}

// No lock count is kept; the address stays good until GlobalFree, since a block is never resized.
LPVOID GlobalLock(HGLOBAL memory)
{
    GlobalBlock* block = AsBlock(memory);
    return block ? block->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    return AsBlock(memory) ? TRUE : FALSE;
}

// Null means success; a handle that is not a block comes back unchanged.
HGLOBAL GlobalFree(HGLOBAL memory)
{
    GlobalBlock* block = AsBlock(memory);
    if (!block)
        return memory;
    // Forgets the block, so the next GetClipboardData does not free it again.
    if (block == handedOut)
        handedOut = nullptr;
    delete block;
    return nullptr;
}

size_t GlobalSize(HGLOBAL memory)
{
    GlobalBlock* block = AsBlock(memory);
    return block ? block->bytes.size() : 0;
}

BOOL OpenClipboard(HWND)
{
    if (isOpen)
        return FALSE;
    isOpen = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!isOpen)
        return FALSE;
    isOpen = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!isOpen)
        return FALSE;
    localText.clear();
    localHasText = false;
    if (win32::VideoReady())
        SDL_SetClipboardText("");
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_TEXT)
        return FALSE;
    // With video up the desktop's clipboard alone decides, whatever the private text holds.
    if (win32::VideoReady())
        return SDL_HasClipboardText() ? TRUE : FALSE;
    return localHasText ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format)
{
    if (!isOpen || format != CF_TEXT || !IsClipboardFormatAvailable(CF_TEXT))
        return nullptr;
    std::string text = localText;
    if (win32::VideoReady())
    {
        char* utf8 = SDL_GetClipboardText();
        text = utf8 ? Utf8ToCp1252(utf8) : std::string();
        SDL_free(utf8);
    }
    // The clipboard owns what it hands out: the previous block goes.
    GlobalFree(handedOut);
    // Room for the terminating zero. The handle from the previous call is no longer valid by now.
    handedOut = AsBlock(GlobalAlloc(GMEM_MOVEABLE, text.size() + 1));
    std::memcpy(handedOut->bytes.data(), text.c_str(), text.size() + 1);
    return static_cast<win32::KernelObject*>(handedOut);
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    GlobalBlock* block = AsBlock(memory);
    if (!isOpen || format != CF_TEXT || !block)
        return nullptr;
    // The block need not be terminated: the text ends at the first zero or at the block's end.
    const std::string text(block->bytes.data(), strnlen(block->bytes.data(), block->bytes.size()));
    // Kept even when the desktop gets the text as well, so it can still be read once video is
    // down.
    localText = text;
    localHasText = true;
    if (win32::VideoReady())
        SDL_SetClipboardText(win32::Cp1252ToUtf8(text).c_str());
    // Freed only after the text is copied out. The handle returned signals success and must not be
    // locked again.
    GlobalFree(memory);
    return memory;
}
