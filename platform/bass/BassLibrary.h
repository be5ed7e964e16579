#pragma once
// The sound library the engine can load by name ("bass.dll"). It is not part
// of this system: opening it always fails, as on a machine without the DLL,
// and the engine then answers every sound call with its "no sound" value.
#include "platform/win32/Win32Types.h"

// The library handle, or null when the library is absent (always here).
HMODULE BassOpenLibrary();
// True when the handle was one of the library's and is now closed.
bool BassCloseLibrary(HMODULE module);
// A function of the library by name; null when it has none.
FARPROC BassLookup(HMODULE module, LPCSTR name);

// The library's types and the calls the engine looks up.
typedef DWORD HSAMPLE;
typedef DWORD HCHANNEL;
typedef DWORD HMUSIC;
typedef DWORD HSTREAM;

struct BASS_SAMPLE
{
    DWORD freq;
    DWORD volume;
    int pan;
    DWORD flags;
    DWORD length;
    DWORD max;
    DWORD origres;
    DWORD chans;
    DWORD mingap;
    DWORD mode3d;
    float mindist;
    float maxdist;
    DWORD iangle;
    DWORD oangle;
    DWORD outvol;
    DWORD vam;
    DWORD priority;
};

struct BASS_CHANNELINFO
{
    DWORD freq;
    DWORD chans;
    DWORD flags;
    DWORD ctype;
    DWORD origres;
    DWORD plugin;
};

#define BASS_SAMPLE_LOOP 4
#define BASS_SAMPLE_OVER_VOL 0x10000
#define BASS_MUSIC_FLAGS_DEFAULT 0x420200
#define BASS_CONFIG_GVOL_SAMPLE 5
#define BASS_CONFIG_GVOL_STREAM 6
#define BASS_CONFIG_GVOL_MUSIC 7
#define BASS_ACTIVE_PLAYING 1
#define BASS_MUSIC_ATTRIB_AMPLIFY 0
#define BASS_MUSIC_ATTRIB_VOL_CHAN 0x100
#define BASS_MUSIC_ATTRIB_VOL_INST 0x200

typedef DWORD(WINAPI* BASS_GetVersion_t)();
typedef const char*(WINAPI* BASS_GetDeviceDescription_t)(DWORD device);
typedef BOOL(WINAPI* BASS_Init_t)(int device, DWORD freq, DWORD flags, HWND win, const void* clsid);
typedef BOOL(WINAPI* BASS_Free_t)();
typedef BOOL(WINAPI* BASS_Start_t)();
typedef BOOL(WINAPI* BASS_Pause_t)();
typedef BOOL(WINAPI* BASS_Stop_t)();
typedef DWORD(WINAPI* BASS_SetConfig_t)(DWORD option, DWORD value);
typedef HSAMPLE(WINAPI* BASS_SampleLoad_t)(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max,
                                           DWORD flags);
typedef void*(WINAPI* BASS_SampleCreate_t)(DWORD length, DWORD freq, DWORD chans, DWORD max, DWORD flags);
typedef HSAMPLE(WINAPI* BASS_SampleCreateDone_t)();
typedef BOOL(WINAPI* BASS_SampleGetInfo_t)(HSAMPLE handle, BASS_SAMPLE* info);
typedef HCHANNEL(WINAPI* BASS_SampleGetChannel_t)(HSAMPLE handle, BOOL onlynew);
typedef BOOL(WINAPI* BASS_SampleFree_t)(HSAMPLE handle);
typedef HMUSIC(WINAPI* BASS_MusicLoad_t)(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags,
                                         DWORD freq);
typedef BOOL(WINAPI* BASS_MusicFree_t)(HMUSIC handle);
typedef DWORD(WINAPI* BASS_MusicGetOrders_t)(HMUSIC handle);
typedef DWORD(WINAPI* BASS_MusicGetOrderPosition_t)(HMUSIC handle);
typedef DWORD(WINAPI* BASS_MusicSetAttribute_t)(HMUSIC handle, DWORD attrib, DWORD value);
typedef DWORD(WINAPI* BASS_MusicGetAttribute_t)(HMUSIC handle, DWORD attrib);
typedef HSTREAM(WINAPI* BASS_StreamCreateFile_t)(BOOL mem, const void* file, DWORD offset, DWORD length,
                                                 DWORD flags);
typedef BOOL(WINAPI* BASS_StreamFree_t)(HSTREAM handle);
typedef BOOL(WINAPI* BASS_ChannelGetInfo_t)(DWORD handle, BASS_CHANNELINFO* info);
typedef BOOL(WINAPI* BASS_ChannelGetAttributes_t)(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
typedef BOOL(WINAPI* BASS_ChannelSetAttributes_t)(DWORD handle, int freq, int volume, int pan);
typedef BOOL(WINAPI* BASS_ChannelSlideAttributes_t)(DWORD handle, int freq, int volume, int pan, DWORD time);
typedef DWORD(WINAPI* BASS_ChannelIsSliding_t)(DWORD handle);
typedef DWORD(WINAPI* BASS_ChannelSetFlags_t)(DWORD handle, DWORD flags);
typedef DWORD(WINAPI* BASS_ChannelGetData_t)(DWORD handle, void* buffer, DWORD length);
typedef BOOL(WINAPI* BASS_ChannelPlay_t)(DWORD handle, BOOL restart);
typedef BOOL(WINAPI* BASS_ChannelPause_t)(DWORD handle);
typedef BOOL(WINAPI* BASS_ChannelStop_t)(DWORD handle);
typedef DWORD(WINAPI* BASS_ChannelIsActive_t)(DWORD handle);
typedef uint64_t(WINAPI* BASS_ChannelGetLength_t)(DWORD handle);
typedef uint64_t(WINAPI* BASS_ChannelGetPosition_t)(DWORD handle);
typedef BOOL(WINAPI* BASS_ChannelSetPosition_t)(DWORD handle, uint64_t pos);
typedef uint64_t(WINAPI* BASS_ChannelSeconds2Bytes_t)(DWORD handle, float pos);
typedef float(WINAPI* BASS_ChannelBytes2Seconds_t)(DWORD handle, uint64_t pos);
