/*
 * Turns names into shared textures and fonts, loading each on its first request and lending the
 * cached object afterwards. The maps hold the references, so a borrowed pointer lasts only while
 * its entry stays or the borrower retains the object. A texture request goes through LoadTexture,
 * which settles on a file, has the process-wide renderer decode it and may merge a second image in
 * as alpha. That renderer has to be set before the cache is constructed, because the built-in
 * font's sheet is made there.
 */
#include "render/ResourceCache.h"

#include "foundation/DamagedFiles.h"
#include "foundation/EngineContext.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/StringHelpers.h"
#include "render/AlphaMerge.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/SystemFontData.h"
#include "render/Texture.h"

namespace pr
{
namespace
{

const char kSystemFontName[] = "SystemFont";
const char* const kProbedExtensions[] = {"png", "jpg", "rgb.jpg", "jpeg"};
const char kColourExtension[] = "rgb.jpg";
const char kAlphaSuffix[] = ".alpha.jpg";

// The file is known to exist: one that does not load is damaged.
DX8Texture* LoadThroughRenderer(const ph::string& path)
{
    if (!EngineContext::renderer)
        return nullptr;
    DX8Texture* texture = EngineContext::renderer->LoadTexture(path.c_str(), false);
    if (!texture)
        ph::ReportDamagedFile("Picture", path, LastTextureError());
    return texture;
}

} // namespace

ResourceCache::ResourceCache()
{
    EngineContext::resourceCache = this;
    CreateSystemFont();
}

ResourceCache::~ResourceCache()
{
    Clear();
    if (EngineContext::resourceCache == this)
        EngineContext::resourceCache = nullptr;
}

void ResourceCache::CreateSystemFont()
{
    DX8Texture* sheet =
        EngineContext::renderer
            ? EngineContext::renderer->CreateTextureFromMemory(kSystemFontPng, kSystemFontPngSize, false)
            : nullptr;
    // The size is passed along because the description is a counted byte array; nothing here
    // relies on a terminating zero.
    const ph::string text(reinterpret_cast<const char*>(kSystemFontDescription), kSystemFontDescriptionSize);
    // The map takes the font's first reference; the font keeps its own on the sheet.
    m_fonts[kSystemFontName] = ph::Pointer<Font>(new Font(sheet, kSystemFontName, text), ph::Adopt);
    if (sheet)
        sheet->Release();
    else
        LOG(0) << "The built-in font's glyph sheet cannot be created";
}

void ResourceCache::Clear()
{
    m_textures.clear();
    m_fonts.clear();
}

void ResourceCache::ClearTextures()
{
    m_textures.clear();
}

Texture* ResourceCache::GetTexture(const ph::string& name)
{
    // Indexing inserts a null entry for a new name and a failed load leaves it null, which is what
    // makes the next request load again. LoadTexture does not touch the map, so the reference
    // stays valid across it.
    ph::Pointer<Texture>& entry = m_textures[name];
    if (entry)
        return entry.get();
    DX8Texture* texture = LoadTexture(name, ph::string());
    if (texture)
    {
        entry = ph::Pointer<Texture>(texture, ph::Adopt);
        return texture;
    }
    LOG(2) << "Texture not found: " << name;
    return nullptr;
}

Font* ResourceCache::GetFont(const ph::string& name)
{
    ph::Pointer<Font>& entry = m_fonts[name];
    if (!entry)
        entry = ph::Pointer<Font>(new Font(name), ph::Adopt);
    return entry.get();
}

// An existing file is taken as named, without probing. Otherwise, with folder "img", base name
// "hero" and both hero.png and hero.rgb.jpg present, the probe ends on img/hero.rgb.jpg and the
// alpha is sought in img/hero.alpha.jpg.
DX8Texture* ResourceCache::LoadTexture(const ph::string& name, const ph::string& alphaName)
{
    ph::string copy = name;
    ph::ToForwardSlashes(copy);
    ph::FileSystem* files = ph::FileSystem::Instance();
    const bool exists = files->Exists(copy);
    const ph::string baseName = ph::GetFileBaseName(copy);
    const ph::string folder = ph::GetDirectoryName(copy);
    ph::string extension = ph::GetFileExtension(copy);
    ph::string path = copy;
    bool found = exists;
    // A name without a folder is never probed.
    if (!exists && !baseName.empty() && !folder.empty())
        found = FindImageFile(folder, baseName, path, extension);
    if (!found)
        return nullptr;

    DX8Texture* colour = LoadThroughRenderer(path);
    if (!colour || extension != kColourExtension)
        return colour;
    const ph::string alphaPath = alphaName.empty() ? folder + "/" + baseName + kAlphaSuffix : alphaName;
    if (!files->Exists(alphaPath))
        return colour;
    // The alpha image is needed only for the merge and is released straight after. If it does not
    // load, the colour texture is returned with the alpha it was decoded with.
    DX8Texture* alpha = LoadThroughRenderer(alphaPath);
    if (alpha)
    {
        MergeAlpha(colour, alpha);
        alpha->Release();
    }
    return colour;
}

// Both output parameters are written only on a hit, so after a miss the caller's values are
// unchanged.
bool ResourceCache::FindImageFile(const ph::string& folder, const ph::string& baseName, ph::string& path,
                                  ph::string& extension)
{
    bool found = false;
    // Every candidate is tested: the last one that exists wins.
    for (const char* candidateExtension : kProbedExtensions)
    {
        const ph::string candidate = folder + "/" + baseName + "." + candidateExtension;
        if (ph::FileSystem::Instance()->Exists(candidate))
        {
            path = candidate;
            extension = candidateExtension;
            found = true;
        }
    }
    return found;
}

void ResourceCache::MergeAlpha(Texture* colour, Texture* alpha)
{
    if (!colour || !alpha)
        return;
    // Read-write, because only the alpha is to change and the colour already in the surface has to
    // survive. From here on each way out must unlock this texture.
    unsigned char* dst = static_cast<unsigned char*>(colour->Lock(nullptr, LockReadWrite));
    if (!dst)
        return;
    const unsigned char* src = static_cast<const unsigned char*>(alpha->Lock(nullptr, LockReadOnly));
    if (!src)
    {
        colour->Unlock();
        return;
    }
    MergeAlphaPixels(dst, colour->GetSurfaceWidth(), colour->GetSurfaceHeight(), src,
                     alpha->GetSurfaceWidth(), alpha->GetSurfaceHeight());
    colour->Unlock();
    alpha->Unlock();
}

} // namespace pr
