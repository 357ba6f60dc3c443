// The pictures of the resource store as textures of one SDL_Renderer, made
// when a picture is first drawn (never ahead: a picture the run never shows,
// an ad's before an ad plays, is never read). Each is decoded once and packed
// with the others into a few atlas pages, so that many pictures share one
// texture and a frame draws them in few calls; a picture too large for a page
// gets a texture of its own. The decoded pixels are not kept.
//
// A look other than the colours (grey, the white silhouette) is a copy made
// the first time a picture is drawn in that look, only for the pictures that
// use it, and packed like the others.
//
// Each picture lies on its page with a border of one pixel that repeats its
// edge, so that filtering at its edge never reads a neighbour.
#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/render/AtlasPacker.h"

namespace engine {

class ResourceStore;

// A texture and the rectangle of it that a picture fills (texture pixels).
struct TextureRegion {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{0, 0, 0, 0};
    int textureWidth = 0, textureHeight = 0;
    // Texture coordinates of a point (u, v) of the picture (0..1 across it).
    float U(float u) const { return Map(u, rect.x, rect.w, textureWidth); }
    float V(float v) const { return Map(v, rect.y, rect.h, textureHeight); }

private:
    // SDL's software renderer takes the texel of a coordinate as the whole part
    // of coordinate x texture size; on a page that must be the texel the
    // picture's own texture would give (its place added), not one more where
    // adding the place rounds a coordinate just below a whole texel up to it.
    static float Map(float t, int at, int size, int textureSize) {
        if (at == 0 && size == textureSize) return t;
        const float texel = t * static_cast<float>(size);  // as on the picture's own texture
        float onPage = static_cast<float>(at) + texel;
        if (texel >= 0) {
            const float next = static_cast<float>(at) + std::floor(texel) + 1;
            if (onPage >= next) onPage = std::nextafter(next, 0.f);
        }
        return onPage / static_cast<float>(textureSize);
    }
};

class SdlPictures {
public:
    enum class Look { Color, Grey, White };

    struct Picture {
        TextureRegion region;
        int width = 0, height = 0;
        bool opaque = false;  // every pixel fully opaque
    };

    // What has been made so far.
    struct Stats {
        int decoded = 0;           // PNG files read (a look's copy reads its file again)
        int pages = 0;             // atlas pages
        int ownTextures = 0;       // pictures too large for a page
        int64_t textureBytes = 0;  // pixels of all textures made, 4 bytes each
    };

    // Pictures larger than this in either direction get a texture of their own.
    static constexpr int kLargestPacked = 512;

    SdlPictures(SDL_Renderer* renderer, ResourceStore& store);
    ~SdlPictures();
    SdlPictures(const SdlPictures&) = delete;
    SdlPictures& operator=(const SdlPictures&) = delete;

    // The picture (a PNG of the store by name) in that look, made on first use;
    // nullptr when it cannot be read (reported once, naming the file).
    const Picture* Get(const std::string& image, Look look = Look::Color);
    // The picture if it has been made already (nothing is read).
    const Picture* Find(const std::string& image, Look look = Look::Color) const;

    const Stats& stats() const { return m_stats; }
    int PageSize() const { return m_pageSize; }

private:
    struct Page {
        SDL_Texture* texture = nullptr;
        AtlasPacker packer;
    };
    // The PNG's pixels in the pages' format, or nullptr (reported).
    SDL_Surface* Decode(const std::string& image);
    // A texture region for these pixels: on a page, else a texture of its own.
    bool Place(SDL_Surface* pixels, TextureRegion& region);

    SDL_Renderer* m_renderer;
    ResourceStore& m_store;
    Uint32 m_format = SDL_PIXELFORMAT_RGBA32;
    int m_pageSize = 2048;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::vector<SDL_Texture*> m_own;
    std::map<std::string, Picture, std::less<>> m_pictures[3];  // by look
    std::set<std::string, std::less<>> m_failed;
    Stats m_stats;
};

}  // namespace engine
