// The device's render states, texture stages, transforms and viewport, as
// OpenGL state.
#include "platform/d3d8/D3D8GLDevice.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>

namespace d3d8
{
namespace
{

GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum CompareFunc(DWORD func)
{
    static const GLenum table[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? table[func] : GL_ALWAYS;
}

GLenum Address(DWORD mode)
{
    switch (mode)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum Source(DWORD arg)
{
    switch (arg & 0x0f)
    {
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        return GL_PREVIOUS;
    }
}

// One half (colour or alpha) of a stage as a GL_COMBINE set-up.
void Combine(bool alpha, DWORD op, DWORD arg1, DWORD arg2)
{
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum src0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
    const GLenum src1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
    const GLenum operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, operand);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, operand);
    GLint scale = 1;
    switch (op)
    {
    case D3DTOP_SELECTARG1:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg1));
        break;
    case D3DTOP_SELECTARG2:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg2));
        break;
    case D3DTOP_ADD:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg1));
        glTexEnvi(GL_TEXTURE_ENV, src1, Source(arg2));
        break;
    case D3DTOP_DISABLE:
        // A disabled alpha half passes the alpha of the stage before.
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, src0, GL_PREVIOUS);
        break;
    default:
        scale = op == D3DTOP_MODULATE4X ? 4 : op == D3DTOP_MODULATE2X ? 2 : 1;
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, src0, Source(arg1));
        glTexEnvi(GL_TEXTURE_ENV, src1, Source(arg2));
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

} // namespace

void GLDevice::ApplyRenderStates(const Settled&)
{
    const DWORD* rs = m_renderStates;
    if (rs[D3DRS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    if (rs[D3DRS_ALPHATESTENABLE])
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    // The reference is a byte. A quarter step below it keeps "greater or
    // equal" exact both for drivers that compare in floats and for those that
    // round the reference to 8 bits (half a step would round down to the
    // step below and let alpha 0 pass a reference of 1).
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]),
                (static_cast<float>(rs[D3DRS_ALPHAREF] & 0xff) - 0.25f) / 255.0f);
    const bool hasDepth = m_depth != nullptr;
    if (rs[D3DRS_ZENABLE] && hasDepth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE)
    {
        glDisable(GL_CULL_FACE);
    }
    else
    {
        // Direct3D's front faces are clockwise on screen; drawing upside down
        // (see ApplyTransforms) turns them counter-clockwise.
        glEnable(GL_CULL_FACE);
        glFrontFace(m_onWindow ? GL_CW : GL_CCW);
        glCullFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    }
    glShadeModel(rs[D3DRS_SHADEMODE] == 1 ? GL_FLAT : GL_SMOOTH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, m_maskAlpha ? GL_FALSE : GL_TRUE);
    const DWORD f = rs[D3DRS_TEXTUREFACTOR];
    const GLfloat factor[4] = {((f >> 16) & 0xff) / 255.0f, ((f >> 8) & 0xff) / 255.0f, (f & 0xff) / 255.0f,
                               (f >> 24) / 255.0f};
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        glActiveTexture(GL_TEXTURE0 + s);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    }
}

void GLDevice::ApplySampler(const Settled&, DWORD stage, Texture* t)
{
    const DWORD* ts = m_stageStates[stage];
    const DWORD want[5] = {ts[D3DTSS_MINFILTER], ts[D3DTSS_MAGFILTER],
                           t->Levels() > 1 ? ts[D3DTSS_MIPFILTER] : 0, ts[D3DTSS_ADDRESSU],
                           ts[D3DTSS_ADDRESSV]};
    // OpenGL keeps sampling state in the texture object, Direct3D in the
    // stage: the stage's state is written into whichever texture it samples.
    if (std::memcmp(want, t->appliedSampler, sizeof want) != 0)
    {
        const bool linear = want[0] == D3DTEXF_LINEAR;
        GLenum min = linear ? GL_LINEAR : GL_NEAREST;
        if (want[2] == D3DTEXF_POINT)
            min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (want[2] == D3DTEXF_LINEAR)
            min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        want[1] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Address(want[3]));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Address(want[4]));
        std::memcpy(t->appliedSampler, want, sizeof want);
    }
    if (want[3] == D3DTADDRESS_BORDER || want[4] == D3DTADDRESS_BORDER)
    {
        const DWORD c = ts[D3DTSS_BORDERCOLOR];
        const GLfloat border[4] = {((c >> 16) & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f,
                                   (c & 0xff) / 255.0f, (c >> 24) / 255.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
}

void GLDevice::ApplyStage(const Settled& gl, DWORD stage, bool enabled)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    m_stageEnabled[stage] = enabled;
    if (!enabled)
    {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    Texture* t = m_textures[stage];
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t->glName);
    ApplySampler(gl, stage, t);
    const DWORD* ts = m_stageStates[stage];
    Combine(false, ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2]);
    Combine(true, ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2]);
}

void GLDevice::ApplyStages(const Settled& gl)
{
    // A stage without a texture passes the colour of the stage before (the
    // vertex colour for the first), and the stages after a disabled one are
    // off as well.
    bool previous = true;
    for (DWORD s = 0; s < kStageCount; ++s)
    {
        Texture* t = m_textures[s];
        const bool enabled = previous && t && t->glName && m_stageStates[s][D3DTSS_COLOROP] != D3DTOP_DISABLE;
        ApplyStage(gl, s, enabled);
        previous = enabled;
    }
}

void GLDevice::ApplyTransforms(const Settled&)
{
    const D3DMATRIX modelView = Multiply(m_world, m_view);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelView.m[0][0]);
    // Direct3D's pixel centres lie on integer coordinates, OpenGL's half a
    // pixel further: move every vertex by half a pixel of the viewport, right
    // and down, and map Direct3D's depth range 0..1 onto OpenGL's -1..1.
    // Render targets and a back buffer of its own are drawn upside down, so
    // that their first row in memory is the top one, as Direct3D samples a
    // render target and reads a back buffer; the window's rows run bottom up
    // already.
    const float w = static_cast<float>(std::max<DWORD>(1, m_viewport.Width));
    const float h = static_cast<float>(std::max<DWORD>(1, m_viewport.Height));
    D3DMATRIX fix = IdentityMatrix();
    fix._33 = 2.0f;
    fix._41 = 1.0f / w;
    fix._43 = -1.0f;
    fix._22 = m_onWindow ? 1.0f : -1.0f;
    fix._42 = m_onWindow ? -1.0f / h : 1.0f / h;
    const D3DMATRIX projection = Multiply(m_projection, fix);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection.m[0][0]);
}

void GLDevice::ApplyViewport(const Settled&)
{
    const D3DVIEWPORT8& v = m_viewport;
    // On the window, rows count from the bottom.
    const GLint y =
        m_onWindow ? static_cast<GLint>(m_params.BackBufferHeight - v.Y - v.Height) : static_cast<GLint>(v.Y);
    glViewport(v.X, y, v.Width, v.Height);
    glScissor(v.X, y, v.Width, v.Height);
    glDepthRange(v.MinZ, v.MaxZ);
}

void GLDevice::ApplyState(const Settled& gl)
{
    if (m_dirty & kDirtyRenderState)
        ApplyRenderStates(gl);
    if (m_dirty & kDirtyStage)
        ApplyStages(gl);
    if (m_dirty & (kDirtyTransform | kDirtyViewport))
        ApplyTransforms(gl);
    if (m_dirty & kDirtyViewport)
        ApplyViewport(gl);
    if (m_dirty & kDirtyTextureMatrix)
    {
        glMatrixMode(GL_TEXTURE);
        for (DWORD s = 0; s < kStageCount; ++s)
        {
            glActiveTexture(GL_TEXTURE0 + s);
            if (m_stageStates[s][D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_COUNT2)
            {
                // Two coordinates go in as (u, v, 1): the translation sits in the
                // third row, where OpenGL's (s, t, 0, 1) wants it in the fourth.
                D3DMATRIX m = m_textureMatrix[s];
                m._41 = m._31;
                m._42 = m._32;
                m._31 = m._32 = 0.0f;
                glLoadMatrixf(&m.m[0][0]);
            }
            else
            {
                glLoadIdentity();
            }
        }
        glMatrixMode(GL_MODELVIEW);
    }
    m_dirty = 0;
}

} // namespace d3d8
