/*
 * Turns PNG files into renderer textures on demand. Get looks in the map of the wanted look and,
 * on a miss, decodes the file, recolours the pixels if needed, notes whether they are opaque and
 * has Place upload them to a shared atlas page or a texture of their own. A name that fails is
 * remembered and not tried again. The constructor settles page size and pixel format, on which the
 * later uploads depend.
 */
#include "engine/backends/sdl/SdlPictures.h"

#include <algorithm>
#include <cstring>

#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"

namespace engine {

namespace {

SDL_Texture* NewTexture(SDL_Renderer* renderer, Uint32 format, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// The pixels with a border of one pixel repeating their edge (rows and
// columns, the corners from the corner pixels).
SDL_Surface* WithBorder(SDL_Surface* src) {
    const int w = src->w, h = src->h;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w + 2, h + 2, 32, src->format->format);
    if (!out) return nullptr;
    SDL_LockSurface(src);
    SDL_LockSurface(out);
    // The pitch counts bytes and may include padding, so rows are stepped by pitch / 4 pixels
    // rather than by the width.
    auto in = [&](int y) {
        return static_cast<const Uint32*>(src->pixels) + static_cast<size_t>(y) * (src->pitch / 4);
    };
    auto row = [&](int y) { return static_cast<Uint32*>(out->pixels) + static_cast<size_t>(y) * (out->pitch / 4); };
    for (int y = 0; y < h + 2; ++y) {
        // For a picture of height 3 the five output rows read source rows 0, 0, 1, 2, 2. The
        // corners follow, as each row then repeats its own end pixels.
        const Uint32* s = in(std::clamp(y - 1, 0, h - 1));
        Uint32* d = row(y);
        std::memcpy(d + 1, s, static_cast<size_t>(w) * 4);
        d[0] = s[0];
        d[w + 1] = s[w - 1];
    }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(src);
    return out;
}

// The look's copy of the colours, pixel by pixel (once per picture that uses it).
void MakeLook(SDL_Surface* s, SdlPictures::Look look) {
    SDL_LockSurface(s);
    const SDL_PixelFormat* f = s->format;
    for (int y = 0; y < s->h; ++y) {
        Uint32* p = static_cast<Uint32*>(s->pixels) + static_cast<size_t>(y) * (s->pitch / 4);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(p[x], f, &r, &g, &b, &a);
            if (look == SdlPictures::Look::Grey) {
                // The weights add up to 256, so the shift by 8 divides by their sum and white
                // stays 255.
                r = g = b = static_cast<Uint8>((r * 77 + g * 150 + b * 29) >> 8);
            } else {
                // Only alpha survives, and it alone carries the shape.
                r = g = b = 255;
            }
            p[x] = SDL_MapRGBA(f, r, g, b, a);
        }
    }
    SDL_UnlockSurface(s);
}

bool Opaque(SDL_Surface* s) {
    SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; opaque && y < s->h; ++y) {
        const Uint32* p = static_cast<const Uint32*>(s->pixels) + static_cast<size_t>(y) * (s->pitch / 4);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(p[x], s->format, &r, &g, &b, &a);
            if (a != 255) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

}  // namespace

SdlPictures::SdlPictures(SDL_Renderer* renderer, ResourceStore& store) : m_renderer(renderer), m_store(store) {
    SDL_RendererInfo info;
    // If the query fails, the defaults stand: pages of 2048 in RGBA32.
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        // Pages as large as the renderer allows, up to 2048 (every phone's GPU has that).
        const int largest = std::min(info.max_texture_width, info.max_texture_height);
        if (largest > 0) m_pageSize = std::min(m_pageSize, largest);
        // The decoded pictures' own order of bytes when the renderer takes it, so no conversion per upload.
        bool rgba = info.num_texture_formats == 0;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            rgba = rgba || info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32;
        if (!rgba) m_format = SDL_PIXELFORMAT_ARGB8888;
    }
}

SdlPictures::~SdlPictures() {
    // The renderer must still exist here, as SDL destroys a renderer's textures along with it.
    for (auto& page : m_pages) SDL_DestroyTexture(page->texture);
    for (SDL_Texture* t : m_own) SDL_DestroyTexture(t);
}

const SdlPictures::Picture* SdlPictures::Find(const std::string& image, Look look) const {
    const auto& pictures = m_pictures[static_cast<int>(look)];
    auto it = pictures.find(image);
    return it == pictures.end() ? nullptr : &it->second;
}

const SdlPictures::Picture* SdlPictures::Get(const std::string& image, Look look) {
    if (image.empty()) return nullptr;
    if (const Picture* p = Find(image, look)) return p;
    // A failure counts for the image in every look, but a look made earlier is still found above.
    if (m_failed.count(image)) return nullptr;
    SDL_Surface* pixels = Decode(image);
    if (!pixels) {
        m_failed.insert(image);
        return nullptr;
    }
    if (look != Look::Color) MakeLook(pixels, look);
    Picture p;
    p.width = pixels->w;
    p.height = pixels->h;
    p.opaque = Opaque(pixels);
    const bool placed = Place(pixels, p.region);
    SDL_FreeSurface(pixels);
    if (!placed) {
        ReportProblem("assets/" + image + ".png: no texture for a " + std::to_string(p.width) + "x" +
                      std::to_string(p.height) + " picture: " + SDL_GetError());
        m_failed.insert(image);
        return nullptr;
    }
    // A std::map does not move its entries, so the returned pointer stays good as more pictures
    // are added.
    return &m_pictures[static_cast<int>(look)].emplace(image, p).first->second;
}

SDL_Surface* SdlPictures::Decode(const std::string& image) {
    const AssetFile* file = m_store.Find(image, ".png");
    SDL_Surface* loaded = file ? IMG_Load(file->path.string().c_str()) : nullptr;
    SDL_Surface* converted = loaded ? SDL_ConvertSurfaceFormat(loaded, m_format, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!converted) {
        ReportProblem(
            "assets/" + image + ".png: " +
            (file ? std::string("cannot be read as a picture: ") + IMG_GetError() : std::string("no such picture")));
        return nullptr;
    }
    ++m_stats.decoded;
    return converted;
}

bool SdlPictures::Place(SDL_Surface* pixels, TextureRegion& region) {
    const int w = pixels->w, h = pixels->h;
    // The first limit applies to the bare picture, the page check to picture plus border: a width
    // of 512 is packed as 514, while 513 gets its own texture.
    if (w > kLargestPacked || h > kLargestPacked || w + 2 > m_pageSize || h + 2 > m_pageSize) {
        SDL_Texture* t = NewTexture(m_renderer, m_format, w, h);
        if (!t || SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
            if (t) SDL_DestroyTexture(t);
            return false;
        }
        m_own.push_back(t);
        ++m_stats.ownTextures;
        m_stats.textureBytes += static_cast<int64_t>(w) * h * 4;
        // The region covers the whole texture, so U and V return their input unchanged, and there
        // is no neighbour that a border would have to keep out.
        region = {t, {0, 0, w, h}, w, h};
        return true;
    }
    int x = 0, y = 0;
    Page* page = nullptr;
    // Older pages are tried first, so room left on them is used before a new page is made.
    for (auto& p : m_pages)
        if (p->packer.Place(w + 2, h + 2, x, y)) {
            page = p.get();
            break;
        }
    if (!page) {
        auto fresh = std::make_unique<Page>(
            Page{NewTexture(m_renderer, m_format, m_pageSize, m_pageSize), AtlasPacker(m_pageSize, m_pageSize)});
        // On failure the texture is destroyed by hand, since Page holds a bare pointer and this
        // one has not joined m_pages yet.
        if (!fresh->texture || !fresh->packer.Place(w + 2, h + 2, x, y)) {
            if (fresh->texture) SDL_DestroyTexture(fresh->texture);
            return false;
        }
        page = fresh.get();
        // The vector holds pages through pointers, so `page` survives this move and any later
        // growth.
        m_pages.push_back(std::move(fresh));
        ++m_stats.pages;
        m_stats.textureBytes += static_cast<int64_t>(m_pageSize) * m_pageSize * 4;
    }
    SDL_Surface* bordered = WithBorder(pixels);
    // For a 64x32 picture placed at (10, 20), 66x34 pixels are uploaded there and the region
    // becomes 64x32 at (11, 21), inside the border.
    const SDL_Rect area{x, y, w + 2, h + 2};
    const bool ok = bordered && SDL_UpdateTexture(page->texture, &area, bordered->pixels, bordered->pitch) == 0;
    if (bordered) SDL_FreeSurface(bordered);
    if (!ok) return false;
    region = {page->texture, {x + 1, y + 1, w, h}, m_pageSize, m_pageSize};
    return true;
}

}  // namespace engine
