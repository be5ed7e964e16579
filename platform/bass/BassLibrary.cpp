/*
 * Answers every request for the sound library with failure: no handle, no function.
 */
#include "platform/bass/BassLibrary.h"

HMODULE BassOpenLibrary()
{
    return nullptr;
}

bool BassCloseLibrary(HMODULE module)
{
    (void)module;
    return false;
}

FARPROC BassLookup(HMODULE module, LPCSTR name)
{
    (void)module;
    (void)name;
    return nullptr;
}
