#pragma once
// Every texture and bitmap font by name, shared by sprites, animations and
// text; and the rules that decide which image file a texture name means.
#include "foundation/Pointer.h"
#include "foundation/String.h"

#include <map>

namespace pr
{

class DX8Texture;
class Font;
class Texture;

class ResourceCache
{
public:
    // Builds the built-in "SystemFont" through the process-wide renderer and
    // registers itself as the process-wide cache.
    ResourceCache();
    ~ResourceCache();

    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Empties both maps.
    void Clear();
    // Empties the texture map only; textures held elsewhere stay alive.
    void ClearTextures();

    // Borrowed; null (with "Texture not found: NAME") when no file of that name
    // decodes. A failed name is tried again on the next request.
    Texture* GetTexture(const ph::string& name);
    // Borrowed; a font that cannot be read stays cached without glyphs.
    Font* GetFont(const ph::string& name);

    // A new reference, or null. A name without extension is looked for as
    // .png, .jpg, .rgb.jpg and .jpeg (the last found wins); a .rgb.jpg takes
    // its alpha from the red channel of the .alpha.jpg beside it (or of
    // `alphaName` when given).
    DX8Texture* LoadTexture(const ph::string& name, const ph::string& alphaName);
    static bool FindImageFile(const ph::string& folder, const ph::string& baseName, ph::string& path,
                              ph::string& extension);
    // The colour texture's alpha becomes the alpha texture's red channel,
    // scaled nearest-neighbour over the whole surfaces.
    static void MergeAlpha(Texture* colour, Texture* alpha);

private:
    void CreateSystemFont();

    std::map<ph::string, ph::Pointer<Texture>> m_textures;
    std::map<ph::string, ph::Pointer<Font>> m_fonts;
};

} // namespace pr
