// Clearing and drawing: the vertex arrays, the indices, and handing queued
// batches over to the driver.
#include "platform/d3d8/D3D8GLDevice.h"

#include <SDL_opengl.h>

#include <algorithm>

namespace d3d8
{
namespace
{

const size_t kStreamedBytes = 16 * 1024;

GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

} // namespace

bool GLDevice::BindArrays(const Settled& gl, const uint8_t* first, UINT count)
{
    // Large draws send their vertices in one stream buffer (the array
    // pointers are then offsets into it); small ones, where setting up the
    // buffer costs more than it saves, read them from memory.
    const size_t bytes = static_cast<size_t>(count) * m_stride;
    const bool streamed = bytes >= kStreamedBytes;
    glBindBuffer(GL_ARRAY_BUFFER, streamed ? m_streamBuffer : 0);
    if (streamed)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), first, GL_STREAM_DRAW);
    // Offsets into the buffer are made from integers: null plus an offset
    // is no pointer C++ lets us form.
    const uintptr_t base = streamed ? 0 : reinterpret_cast<uintptr_t>(first);
    const auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexPointer(3, GL_FLOAT, m_stride, at(0));
    size_t offset = 12;
    if (m_fvf & D3DFVF_DIFFUSE)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        if (m_bgraColours)
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, m_stride, at(offset));
        offset += 4;
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4ub(255, 255, 255, 255);
    }
    const DWORD coords = (m_fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        glClientActiveTexture(GL_TEXTURE0 + s);
        const DWORD set = m_stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xffff;
        if (set < coords)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, m_stride, at(offset + 8 * set));
        }
        else
        {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    if (!m_bgraColours && (m_fvf & D3DFVF_DIFFUSE))
        SwapColours(gl, first, count);
    return streamed;
}

void GLDevice::BindIndices(const Settled&)
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    if (m_uploadedIndexVersion != m_indices->Version() || m_uploadedIndexVersion == 0)
    {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices->Size()), m_indices->Data(),
                     GL_STATIC_DRAW);
        m_uploadedIndexVersion = m_indices->Version();
    }
}

void GLDevice::SwapColours(const Settled&, const uint8_t* base, UINT count)
{
    // Without the B,G,R,A vertex-array extension the colours go through a
    // copy in OpenGL's order.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_colourScratch.resize(static_cast<size_t>(count) * 4);
    for (UINT i = 0; i < count; ++i)
    {
        const uint8_t* c = base + static_cast<size_t>(i) * m_stride + 12;
        uint8_t* d = &m_colourScratch[static_cast<size_t>(i) * 4];
        d[0] = c[2];
        d[1] = c[1];
        d[2] = c[0];
        d[3] = c[3];
    }
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colourScratch.data());
}

HRESULT GLDevice::Clear(DWORD count, const void*, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    const Settled gl = SettleFrame();
    if (!gl.Live() || count != 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depth)
        return D3DERR_INVALIDCALL;
    // Clear fills the viewport, as Direct3D does, not the whole target.
    if (m_dirty & (kDirtyViewport | kDirtyTransform))
    {
        ApplyTransforms(gl);
        ApplyViewport(gl);
        m_dirty &= ~(kDirtyViewport | kDirtyTransform);
    }
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, m_maskAlpha ? GL_FALSE : GL_TRUE);
        glClearColor(((colour >> 16) & 0xff) / 255.0f, ((colour >> 8) & 0xff) / 255.0f,
                     (colour & 0xff) / 255.0f, (colour >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
        m_dirty |= kDirtyRenderState;
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
        m_dirty |= kDirtyRenderState;
    }
    if (flags & D3DCLEAR_STENCIL)
        glClearStencil(static_cast<GLint>(stencil));
    glClear(mask);
    return D3D_OK;
}

// A software rasteriser starts drawing what is queued only when it is
// flushed, which a frame otherwise does once, at Present: all of the frame's
// rasterising then waits for the last draw. Handing large batches over as
// they come lets the rasteriser's threads draw them while the next ones are
// built, and the frame's last part is drawn while nothing else can go on
// (the engine reads the frame back before it presents). How many primitives
// make a hand-over is the driver profile's (DriverProfile.h). Small draws
// count together and are never flushed one by one.
void GLDevice::HandOver(const Settled&, UINT primitives)
{
    m_primitivesQueued += primitives;
    if (m_primitivesQueued <
        (m_handedOver ? m_profile.handOverPrimitives : m_profile.firstHandOverPrimitives))
        return;
    m_primitivesQueued = 0;
    m_handedOver = true;
    glFlush();
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const Settled gl = SettleFrame();
    const UINT vertices = VertexCount(type, primitiveCount);
    if (!gl.Live() || !ValidateDraw(startVertex, vertices))
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0)
        return D3D_OK;
    ApplyState(gl);
    BindArrays(gl, m_stream->Data() + static_cast<size_t>(startVertex) * m_stride, vertices);
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(vertices));
    HandOver(gl, primitiveCount);
    return D3D_OK;
}

HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                       UINT startIndex, UINT primitiveCount)
{
    const Settled gl = SettleFrame();
    const UINT indices = VertexCount(type, primitiveCount);
    if (!gl.Live() || !m_indices || m_indices->Locked() ||
        static_cast<size_t>(startIndex + indices) * 2 > m_indices->Size() ||
        !ValidateDraw(m_baseVertex + minIndex, numVertices))
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0)
        return D3D_OK;
    const uint16_t* index = reinterpret_cast<const uint16_t*>(m_indices->Data()) + startIndex;
    // An index outside the promised range would read past the vertices.
    const uint16_t top = *std::max_element(index, index + indices);
    if (top >= minIndex + numVertices)
        return D3DERR_INVALIDCALL;
    ApplyState(gl);
    // Where the indices start: in memory, or in the index buffer.
    uintptr_t from = reinterpret_cast<uintptr_t>(index);
    if (BindArrays(gl, m_stream->Data() + static_cast<size_t>(m_baseVertex) * m_stride,
                   minIndex + numVertices))
    {
        BindIndices(gl);
        from = static_cast<uintptr_t>(startIndex) * 2;
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The draw that brings a frame to its first hand-over is drawn in two,
    // with the hand-over between.
    const UINT first = m_profile.firstHandOverPrimitives;
    UINT head = 0;
    if (type == D3DPT_TRIANGLELIST && !m_handedOver && m_primitivesQueued + primitiveCount > first)
        head = first - std::min(m_primitivesQueued, first);
    if (head > 0)
    {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(head * 3), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(from));
        HandOver(gl, head);
        from += static_cast<uintptr_t>(head) * 3 * 2;
    }
    glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(indices - head * 3), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(from));
    HandOver(gl, primitiveCount - head);
    return D3D_OK;
}

} // namespace d3d8
