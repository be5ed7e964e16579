// The batcher: quads, triangles and lines queued into the one vertex buffer
// and drawn when the texture, mask, blend flags or primitive kind change;
// blend modes, clipping and the view transform.
#include "engine/ENG_Impl.h"
#include "platform/d3d8/D3DX8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The limits below are what keeps vertex writes inside the buffer, so this may not exceed
// kVertexCount in ENG_ImplGraphics.cpp, which sizes it. The ENG_PRIM_ constants double as vertices
// per primitive: at four vertices a quad, 4000 vertices hold 1000 quads.
const int kBatchVertices = 4000;
const int kMaxQuads = kBatchVertices / ENG_PRIM_QUADS;
const int kMaxTriples = kBatchVertices / ENG_PRIM_TRIPLES;
const int kMaxLines = kBatchVertices / ENG_PRIM_LINES;
// Lines carry no blend flags of their own, so opening a line batch sets this mode.
const int kLineBlend = ENG_BLEND_ALPHA;

struct FactorBit
{
    int bit;
    DWORD factor;
};

// Source alpha has no row here because it is the fallback BlendFactors passes for a source without
// a known flag.
const FactorBit kSourceFactors[] = {
    {ENG_BLEND_SRC_ZERO, D3DBLEND_ZERO},
    {ENG_BLEND_SRC_ONE, D3DBLEND_ONE},
    {ENG_BLEND_SRC_SRCCOLOUR, D3DBLEND_SRCCOLOR},
    {ENG_BLEND_SRC_INVSRCCOLOUR, D3DBLEND_INVSRCCOLOR},
    {ENG_BLEND_SRC_INVSRCALPHA, D3DBLEND_INVSRCALPHA},
    {ENG_BLEND_SRC_DESTALPHA, D3DBLEND_DESTALPHA},
    {ENG_BLEND_SRC_INVDESTALPHA, D3DBLEND_INVDESTALPHA},
    {ENG_BLEND_SRC_DESTCOLOUR, D3DBLEND_DESTCOLOR},
    {ENG_BLEND_SRC_INVDESTCOLOUR, D3DBLEND_INVDESTCOLOR},
};

// Inverse source alpha has no row because it is the fallback for the destination.
const FactorBit kDestFactors[] = {
    {ENG_BLEND_DST_ZERO, D3DBLEND_ZERO},
    {ENG_BLEND_DST_ONE, D3DBLEND_ONE},
    {ENG_BLEND_DST_SRCCOLOUR, D3DBLEND_SRCCOLOR},
    {ENG_BLEND_DST_INVSRCCOLOUR, D3DBLEND_INVSRCCOLOR},
    {ENG_BLEND_DST_SRCALPHA, D3DBLEND_SRCALPHA},
    {ENG_BLEND_DST_DESTALPHA, D3DBLEND_DESTALPHA},
    {ENG_BLEND_DST_INVDESTALPHA, D3DBLEND_INVDESTALPHA},
    {ENG_BLEND_DST_DESTCOLOUR, D3DBLEND_DESTCOLOR},
    {ENG_BLEND_DST_INVDESTCOLOUR, D3DBLEND_INVDESTCOLOR},
};

// Rows are tried in table order, so when several flags of one table are set the earliest row wins;
// reordering a table changes such modes.
DWORD FirstFactor(int flags, const FactorBit* table, size_t count, DWORD fallback)
{
    for (size_t i = 0; i < count; ++i)
        if (flags & table[i].bit)
            return table[i].factor;
    return fallback;
}

// Sets a render state only when the device holds another value: the device
// is asked, so nothing stale survives a reset or an explicit mode.
void SetRenderState(IDirect3DDevice8* device, D3DRENDERSTATETYPE state, DWORD value)
{
    DWORD current = 0;
    // A failed query counts as a difference, so the value is then written without knowing the old
    // one.
    if (FAILED(device->GetRenderState(state, &current)) || current != value)
        device->SetRenderState(state, value);
}

// Works as SetRenderState does, for one texture stage: a failed query or a differing value leads
// to a write.
void SetStageState(IDirect3DDevice8* device, DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    DWORD current = 0;
    if (FAILED(device->GetTextureStageState(stage, state, &current)) || current != value)
        device->SetTextureStageState(stage, state, value);
}

// Reads the size of the top mip level. A null texture or a failed query gives 0 for both sizes,
// which SetMaskMatrix turns into a scale of 1.
int TextureWidth(engTexture t, int* height)
{
    D3DSURFACE_DESC desc;
    if (!t || FAILED(t->GetLevelDesc(0, &desc)))
    {
        *height = 0;
        return 0;
    }
    *height = static_cast<int>(desc.Height);
    return static_cast<int>(desc.Width);
}

void BlendFactors(int blend, DWORD* source, DWORD* dest)
{
    // Explicit modes choose each factor by its own flag. The others use source alpha and differ
    // only in the destination: ENG_BLEND_ALPHA gives normal transparency, and without it the
    // picture is added, so blend 0 yields SRCALPHA and ONE.
    if (blend & ENG_BLEND_EXPLICIT)
    {
        *source = FirstFactor(blend, kSourceFactors, std::size(kSourceFactors), D3DBLEND_SRCALPHA);
        *dest = FirstFactor(blend, kDestFactors, std::size(kDestFactors), D3DBLEND_INVSRCALPHA);
        return;
    }
    *source = D3DBLEND_SRCALPHA;
    *dest = (blend & ENG_BLEND_ALPHA) ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE;
}

// Keeps currentTexture and currentMask equal to what the device has bound, skipping calls that
// change nothing. Flush before calling it: queued vertices are drawn with whatever is bound at the
// time of the draw.
void BindTextures(ENG_Impl* e, engTexture texture, engTexture mask)
{
    if (texture != e->currentTexture)
    {
        e->device->SetTexture(0, texture);
        e->currentTexture = texture;
    }
    if (mask != e->currentMask)
    {
        e->device->SetTexture(1, mask);
        e->currentMask = mask;
    }
}

// The second stage reads the mask in its own texels, scaled to the first
// texture's and moved by the quad's mask offset.
void SetMaskMatrix(IDirect3DDevice8* device, const engQuad* quad)
{
    int h = 0, hm = 0;
    const int w = TextureWidth(quad->tex, &h), wm = TextureWidth(quad->mask, &hm);
    const engVertex* v = quad->v;
    // A degenerate quad (no extent in either texture) keeps the scale 1.
    auto ratio = [](float num, float den) { return den != 0.0f && num != 0.0f ? num / den : 1.0f; };
    // Width is measured from corner 0 to 1 and height from corner 1 to 2, so the corners must run
    // round the quad in that order. A 256-texel texture and a 128-texel mask, both spanning 0 to
    // 1, give 256 / 128 = 2; a mask scale of 2 brings that back to 1.
    const float sx = ratio(w * (v[1].tx - v[0].tx), wm * (v[1].tx2 - v[0].tx2)) /
                     (quad->maskScaleX != 0.0f ? quad->maskScaleX : 1.0f);
    const float sy = ratio(h * (v[2].ty - v[1].ty), hm * (v[2].ty2 - v[1].ty2)) /
                     (quad->maskScaleY != 0.0f ? quad->maskScaleY : 1.0f);
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, sx, sy, 1.0f);
    if (quad->maskOffsetX != 0.0f || quad->maskOffsetY != 0.0f)
    {
        // With two texture coordinates the third row of the matrix is the translation, not the
        // fourth. It is added after the scaling, so the offset is in mask coordinates and is not
        // itself scaled.
        m._31 = -quad->maskOffsetX;
        m._32 = -quad->maskOffsetY;
    }
    device->SetTransform(D3DTS_TEXTURE1, &m);
}

// Whether the view moves what is drawn by whole pixels and nothing more.
bool MovesByWholePixels(const D3DXMATRIX& m)
{
    return m._11 == 1.0f && m._12 == 0.0f && m._14 == 0.0f && m._21 == 0.0f && m._22 == 1.0f &&
           m._24 == 0.0f && m._31 == 0.0f && m._32 == 0.0f && m._34 == 0.0f && m._44 == 1.0f &&
           m._41 == std::floor(m._41) && m._42 == std::floor(m._42);
}

// Whether a quad puts each texel of a w x h texture on one pixel: upright,
// at the texture's own scale, texel centres on pixel centres (a whole number
// of pixels from the texture's origin, under a view that moves by whole
// pixels). Sampled at texel centres, the linear filter gives each texel's own
// colour, as the nearest texel does; a software rasteriser takes the nearest
// at far less cost.
bool MapsTexelsToPixels(const engVertex* v, int w, int h)
{
    if (v[0].y != v[1].y || v[1].x != v[2].x || v[2].y != v[3].y || v[3].x != v[0].x || v[0].ty != v[1].ty ||
        v[1].tx != v[2].tx || v[2].ty != v[3].ty || v[3].tx != v[0].tx)
        return false;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float u0 = v[0].tx * fw, u1 = v[1].tx * fw, t0 = v[1].ty * fh, t1 = v[2].ty * fh;
    if (v[1].x - v[0].x != u1 - u0 || v[2].y - v[1].y != t1 - t0)
        return false;
    const float dx = v[0].x - u0, dy = v[0].y - t0;
    return dx == std::floor(dx) && dy == std::floor(dy);
}

} // namespace

// The first stage's magnification and minification filter: the nearest
// texel, or what the engine's texture filter asks for.
void ENG_Impl::SetFirstStageFilter(bool nearest)
{
    batchNearest = nearest;
    const DWORD filter = textureFilter && !nearest ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    SetStageState(device, 0, D3DTSS_MAGFILTER, filter);
    SetStageState(device, 0, D3DTSS_MINFILTER, filter);
}

// The filter for the batch about to be queued.
void ENG_Impl::SetBatchNearest(bool nearest)
{
    if (nearest != batchNearest)
        SetFirstStageFilter(nearest);
}

// Applies the mode to the device at once, so callers flush the queued primitives first; they also
// compare with blendMode beforehand to avoid the state queries.
void ENG_Impl::SetBlendMode(int blend)
{
    DWORD source, dest;
    BlendFactors(blend, &source, &dest);
    SetRenderState(device, D3DRS_SRCBLEND, source);
    SetRenderState(device, D3DRS_DESTBLEND, dest);
    SetStageState(device, 1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageState(device, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(device, 1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // An explicit mode leaves depth writing, the first stage's colour operation and the second
    // stage's alpha as the previous mode set them.
    if (!(blend & ENG_BLEND_EXPLICIT))
    {
        SetRenderState(device, D3DRS_ZWRITEENABLE, (blend & ENG_BLEND_DEPTH_WRITE) ? TRUE : FALSE);
        SetStageState(device, 0, D3DTSS_COLOROP,
                      (blend & ENG_BLEND_COLOUR_ADD) ? D3DTOP_ADD : D3DTOP_MODULATE);
        SetStageState(device, 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SetStageState(device, 1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetStageState(device, 1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    blendMode = blend;
}

// Draws what is queued and starts again at the front of the buffer. Every change of device state
// that affects drawing has to come after a flush, or it would also apply to primitives queued
// earlier.
void ENG_Impl::FlushBatch(bool endScene)
{
    // A null pointer means the buffer is not locked, as between scenes, so state changes may call
    // this at any time.
    if (!vertices)
        return;
    // The buffer has to be unlocked before the device may draw from it.
    vertexBuffer->Unlock();
    if (primCount > 0)
    {
        HRESULT hr = D3D_OK;
        switch (primType)
        {
        case ENG_PRIM_LINES:
            hr = device->DrawPrimitive(D3DPT_LINELIST, 0, primCount);
            break;
        case ENG_PRIM_TRIPLES:
            hr = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, primCount);
            break;
        default:
            // Quads go through the index buffer as two triangles each: 3 quads use 12 vertices and
            // 6 triangles.
            hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, primCount * 4, 0, primCount * 2);
            gfxCounters.quads += primCount;
            break;
        }
        if (SUCCEEDED(hr))
            ++gfxCounters.drawCalls;
    }
    primCount = 0;
    BYTE* bytes = nullptr;
    // At the end of a scene the buffer stays unlocked and vertices becomes null. A failed lock
    // ends the same way, and the drawing methods then drop what they are given.
    if (endScene || FAILED(vertexBuffer->Lock(0, 0, &bytes, 0)))
        bytes = nullptr;
    vertices = reinterpret_cast<engVertex*>(bytes);
}

// The mask is read from the quad itself, so a quad that has one is drawn masked through this call
// too.
void ENG_Impl::Gfx_RenderQuad(const engQuad* quad)
{
    Gfx_RenderMaskedQuad(quad);
}

void ENG_Impl::Gfx_RenderMaskedQuad(const engQuad* quad)
{
    if (!vertices || !quad)
        return;
    // A mask works on top of a first texture; without one it is left out.
    const engTexture mask = quad->tex ? quad->mask : nullptr;
    const bool newBatch = primType != ENG_PRIM_QUADS || primCount >= kMaxQuads ||
                          quad->tex != currentTexture || mask != currentMask || quad->blend != blendMode;
    // A batch of quads that each map texels to pixels samples the nearest
    // texel; one that does not ends such a batch and goes on filtered.
    if (newBatch || (batchNearest && !MapsTexelsToPixels(quad->v, batchTextureWidth, batchTextureHeight)))
    {
        FlushBatch(false);
        if (!vertices)
            return;
        primType = ENG_PRIM_QUADS;
        if (quad->blend != blendMode)
            SetBlendMode(quad->blend);
        BindTextures(this, quad->tex, mask);
        if (mask)
            SetMaskMatrix(device, quad);
        bool nearest = false;
        if (textureFilter && quad->tex && !mask && MovesByWholePixels(*viewMatrix))
        {
            batchTextureWidth = TextureWidth(quad->tex, &batchTextureHeight);
            nearest = batchTextureWidth > 0 && batchTextureHeight > 0 &&
                      MapsTexelsToPixels(quad->v, batchTextureWidth, batchTextureHeight);
        }
        SetBatchNearest(nearest);
    }
    std::memcpy(&vertices[primCount * ENG_PRIM_QUADS], quad->v, sizeof quad->v);
    ++primCount;
}

void ENG_Impl::Gfx_RenderTriple(const engTriple* triple)
{
    if (!vertices || !triple)
        return;
    if (primType != ENG_PRIM_TRIPLES || primCount >= kMaxTriples || triple->tex != currentTexture ||
        triple->blend != blendMode)
    {
        FlushBatch(false);
        if (!vertices)
            return;
        primType = ENG_PRIM_TRIPLES;
        if (triple->blend != blendMode)
            SetBlendMode(triple->blend);
        SetBatchNearest(false);
        BindTextures(this, triple->tex, nullptr); // triangles never use the second stage
    }
    std::memcpy(&vertices[primCount * ENG_PRIM_TRIPLES], triple->v, sizeof triple->v);
    ++primCount;
}

void ENG_Impl::Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t colour, float z)
{
    if (!vertices)
        return;
    if (primType != ENG_PRIM_LINES || primCount >= kMaxLines)
    {
        FlushBatch(false);
        if (!vertices)
            return;
        primType = ENG_PRIM_LINES;
        if (blendMode != kLineBlend)
            SetBlendMode(kLineBlend);
        SetBatchNearest(false);
        BindTextures(this, nullptr, nullptr);
    }
    engVertex* v = &vertices[primCount * ENG_PRIM_LINES];
    v[0] = {x1, y1, z, colour, 0, 0, 0, 0};
    v[1] = {x2, y2, z, colour, 0, 0, 0, 0};
    ++primCount;
}

engVertex* ENG_Impl::Gfx_StartBatch(int kind, engTexture texture, engTexture mask, int blend, int* maxPrim)
{
    if (maxPrim)
        *maxPrim = 0;
    if (!vertices || (kind != ENG_PRIM_LINES && kind != ENG_PRIM_TRIPLES && kind != ENG_PRIM_QUADS))
        return nullptr;
    FlushBatch(false);
    if (!vertices)
        return nullptr;
    primType = kind;
    if (blendMode != blend)
        SetBlendMode(blend);
    SetBatchNearest(false);
    if (texture != currentTexture)
        BindTextures(this, texture, mask);
    if (maxPrim)
        *maxPrim = kBatchVertices / kind;
    return vertices;
}

// Nothing is drawn here: the count is stored and the next flush draws it. Negative counts become
// 0, and with quads a count of 1500 is cut to 1000.
void ENG_Impl::Gfx_FinishBatch(int count)
{
    // The count may not run past the buffer.
    primCount = std::max(0, std::min(count, kBatchVertices / std::max(1, primType)));
}

// --- clipping and the view ---------------------------------------------------

void ENG_Impl::Gfx_SetClipping(int x, int y, int w, int h)
{
    if (!device)
        return;
    const int targetW = currentTarget ? currentTarget->width : screenWidth;
    const int targetH = currentTarget ? currentTarget->height : screenHeight;
    // A width of 0 asks for the whole target, whatever the other arguments are.
    if (w == 0)
    {
        x = y = 0;
        w = targetW;
        h = targetH;
    }
    else
    {
        // Cutting off the part left of the target moves the edge, not the picture: x = -10 with w
        // = 50 becomes x = 0 with w = 40.
        if (x < 0)
        {
            w += x;
            x = 0;
        }
        if (y < 0)
        {
            h += y;
            y = 0;
        }
        // A rectangle that starts beyond the target gives a negative size here, which becomes 0
        // and takes the empty path below.
        w = std::max(0, std::min(w, targetW - x));
        h = std::max(0, std::min(h, targetH - y));
    }
    FlushBatch(false);
    if (w == 0 || h == 0)
    {
        // Nothing may show: a one-pixel viewport, and a projection that puts
        // every vertex outside it (the off-centre projection of an empty
        // rectangle would divide by zero).
        const D3DVIEWPORT8 viewport = {static_cast<DWORD>(std::max(0, std::min(x, targetW - 1))),
                                       static_cast<DWORD>(std::max(0, std::min(y, targetH - 1))),
                                       1,
                                       1,
                                       0.0f,
                                       1.0f};
        device->SetViewport(&viewport);
        std::memset(projMatrix, 0, sizeof *projMatrix);
        // With the rest zero, each vertex lands at (2, 2) with w = 1, outside the visible range of
        // -1 to 1.
        projMatrix->_41 = projMatrix->_42 = 2.0f;
        projMatrix->_44 = 1.0f;
        device->SetTransform(D3DTS_PROJECTION, projMatrix);
        return;
    }
    const D3DVIEWPORT8 viewport = {static_cast<DWORD>(x),
                                   static_cast<DWORD>(y),
                                   static_cast<DWORD>(w),
                                   static_cast<DWORD>(h),
                                   0.0f,
                                   1.0f};
    device->SetViewport(&viewport);
    D3DXMATRIX scale, move, ortho;
    // The y axis is flipped, then shifted by half a pixel so that texels meet pixel centres, then
    // the clip rectangle is projected. For y = 100 and h = 50 the projection spans -150 to -100,
    // matching flipped coordinates, so drawing keeps its target coordinates whatever the clipping
    // is.
    D3DXMatrixScaling(&scale, 1.0f, -1.0f, 1.0f);
    D3DXMatrixTranslation(&move, -0.5f, 0.5f, 0.0f);
    D3DXMatrixOrthoOffCenterLH(&ortho, static_cast<float>(x), static_cast<float>(x + w),
                               -static_cast<float>(y + h), -static_cast<float>(y), 0.0f, 1.0f);
    D3DXMatrixMultiply(projMatrix, &scale, &move);
    D3DXMatrixMultiply(projMatrix, projMatrix, &ortho);
    device->SetTransform(D3DTS_PROJECTION, projMatrix);
}

void ENG_Impl::Gfx_SetTransform(float x, float y, float dx, float dy, float rotation, float hscale,
                                float vscale)
{
    if (vscale == 0.0f)
    {
        D3DXMatrixIdentity(viewMatrix);
    }
    else
    {
        D3DXMATRIX m;
        D3DXMatrixTranslation(viewMatrix, -x, -y, 0.0f);
        D3DXMatrixScaling(&m, hscale, vscale, 1.0f);
        D3DXMatrixMultiply(viewMatrix, viewMatrix, &m);
        D3DXMatrixRotationZ(&m, -rotation);
        D3DXMatrixMultiply(viewMatrix, viewMatrix, &m);
        D3DXMatrixTranslation(&m, x + dx, y + dy, 0.0f);
        D3DXMatrixMultiply(viewMatrix, viewMatrix, &m);
    }
    if (!device)
        return;
    FlushBatch(false);
    // The quads queued next may no longer land texels on pixels.
    SetBatchNearest(false);
    device->SetTransform(D3DTS_VIEW, viewMatrix);
}
