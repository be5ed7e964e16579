#pragma once
// The records the engine core exchanges with the layers above it: vertices,
// quads and triangles for drawing, blend flags, texture and render-target
// handles, input events and sound handles.
#include <cstdint>

struct IDirect3DTexture8;
struct IDirect3DSurface8;

// A texture handle is the device's texture object itself.
typedef IDirect3DTexture8* engTexture;

// One render target: a texture the device can draw into, with an optional
// depth surface. Kept in ENG_Impl::targets, newest first.
struct engRenderTarget
{
    int width = 0;
    int height = 0;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DSurface8* depth = nullptr;
    bool hasDepth = false; // made with a depth surface: a device reset makes it again
    engRenderTarget* next = nullptr;
};
typedef engRenderTarget* engTarget;

// A texture made by Texture_Load, with the size of the image it came from.
struct engTextureRecord
{
    engTexture texture = nullptr;
    int width = 0;
    int height = 0;
    engTextureRecord* next = nullptr;
};

// One vertex of the vertex buffer, in the device's XYZ | DIFFUSE | TEX2 layout.
struct engVertex
{
    float x, y;     // screen pixels
    float z;        // 0..1
    uint32_t col;   // ARGB, alpha in the top byte
    float tx, ty;   // first texture
    float tx2, ty2; // second (mask) texture
};
static_assert(sizeof(engVertex) == 32, "engVertex is the 32-byte hardware vertex");

const uint32_t ENG_VERTEX_FORMAT = 0x242;

// Corners top-left, top-right, bottom-right, bottom-left; drawn as 0-1-2, 2-3-0.
struct engQuad
{
    // Every vertex field, both textures and the mask offsets zero, both mask
    // scales 1. Every builder sets the blend flags itself.
    engQuad()
        : v(), tex(nullptr), blend(0), mask(nullptr), maskOffsetX(0), maskOffsetY(0), maskScaleX(1),
          maskScaleY(1)
    {
    }

    engVertex v[4];
    engTexture tex;
    int blend;
    engTexture mask;
    float maskOffsetX, maskOffsetY;
    float maskScaleX, maskScaleY;
};

struct engTriple
{
    engVertex v[3];
    engTexture tex;
    int blend;
};

// Bounding rectangle that grows to take in points; clean = empty.
struct engRect
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool clean = true;

    void Encapsulate(float x, float y)
    {
        if (clean)
        {
            x1 = x2 = x;
            y1 = y2 = y;
            clean = false;
            return;
        }
        if (x < x1)
            x1 = x;
        if (x > x2)
            x2 = x;
        if (y < y1)
            y1 = y;
        if (y > y2)
            y2 = y;
    }
};

// Blend flags. Without ENG_BLEND_EXPLICIT the low bits choose between a few
// common modes; with it, one source and one destination factor bit apply.
enum : int
{
    ENG_BLEND_COLOUR_ADD = 0x01,  // stage-0 colour: texture + vertex colour
    ENG_BLEND_ALPHA = 0x02,       // destination factor inverse source alpha (else one)
    ENG_BLEND_DEPTH_WRITE = 0x04, // depth writes on
    ENG_BLEND_EXPLICIT = 0x08,

    ENG_BLEND_SRC_ZERO = 0x10,
    ENG_BLEND_SRC_ONE = 0x20,
    ENG_BLEND_SRC_SRCCOLOUR = 0x40,
    ENG_BLEND_SRC_INVSRCCOLOUR = 0x80,
    ENG_BLEND_SRC_SRCALPHA = 0x100,
    ENG_BLEND_SRC_INVSRCALPHA = 0x200,
    ENG_BLEND_SRC_DESTALPHA = 0x400,
    ENG_BLEND_SRC_INVDESTALPHA = 0x800,
    ENG_BLEND_SRC_DESTCOLOUR = 0x1000,
    ENG_BLEND_SRC_INVDESTCOLOUR = 0x2000,

    ENG_BLEND_DST_ZERO = 0x4000,
    ENG_BLEND_DST_ONE = 0x8000,
    ENG_BLEND_DST_SRCCOLOUR = 0x10000,
    ENG_BLEND_DST_INVSRCCOLOUR = 0x20000,
    ENG_BLEND_DST_SRCALPHA = 0x40000,
    ENG_BLEND_DST_INVSRCALPHA = 0x80000,
    ENG_BLEND_DST_DESTALPHA = 0x100000,
    ENG_BLEND_DST_INVDESTALPHA = 0x200000,
    ENG_BLEND_DST_DESTCOLOUR = 0x400000,
    ENG_BLEND_DST_INVDESTCOLOUR = 0x800000,
};

// Primitive kinds of a batch (also the vertices per primitive).
enum : int
{
    ENG_PRIM_LINES = 2,
    ENG_PRIM_TRIPLES = 3,
    ENG_PRIM_QUADS = 4,
};

// One queued input record: 28 bytes, no pointers.
struct engInputEvent
{
    int32_t type;  // ENG_EVENT_*
    int32_t key;   // virtual-key code, or the button (1 left, 2 right, 4 middle)
    int32_t flags; // ENG_EVENTFLAG_*
    int32_t chr;   // character of the key in the keyboard state, 0 when none
    int32_t wheel; // notches, positive away from the user
    float x;       // client pixels
    float y;
};
static_assert(sizeof(engInputEvent) == 28, "engInputEvent is a 28-byte record");

enum : int32_t
{
    ENG_EVENT_KEYDOWN = 1,
    ENG_EVENT_KEYUP = 2,
    ENG_EVENT_MBUTTONDOWN = 3,
    ENG_EVENT_MBUTTONUP = 4,
    ENG_EVENT_MOUSEMOVE = 5,
    ENG_EVENT_MOUSEWHEEL = 6,
};

enum : int32_t
{
    ENG_EVENTFLAG_SHIFT = 0x01,
    ENG_EVENTFLAG_CTRL = 0x02,
    ENG_EVENTFLAG_ALT = 0x04,
    ENG_EVENTFLAG_CAPSLOCK = 0x08,
    ENG_EVENTFLAG_SCROLLLOCK = 0x10,
    ENG_EVENTFLAG_NUMLOCK = 0x20,
    ENG_EVENTFLAG_REPEAT = 0x40,
};

// Sound handles of the sound library (0 = none).
typedef uint32_t engEffect;
typedef uint32_t engMusic;
typedef uint32_t engStream;
typedef uint32_t engChannel;
