/*
 * Turns the engine's render list into SDL draw calls. Draw blackens the output, confines drawing
 * to the game area and walks the commands in order, sending triangle batches to DrawBatch and text
 * to the text drawer. DrawBatch picks the passes for each shader, using colour, grey and white
 * textures that GetPicture builds once and caches, so the effects need no real shaders. These
 * textures and the clip rectangle are shared state: code that changes a blend mode, tint or clip
 * puts it back before the next draw.
 */
#include "engine/backends/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include <SDL_image.h>

#include "engine/backends/sdl/SdlText.h"
#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"

namespace engine {

namespace {

// Clamps before scaling, because an out-of-range value would wrap in eight bits; 0.5 gives 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// A copy of an RGBA32 surface with every pixel changed by `fn` (once per picture, at load).
template <class Fn>
SDL_Surface* Derive(SDL_Surface* src, Fn fn) {
    // The result belongs to the caller, and the source is left for further copies.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_LockSurface(src);
    SDL_LockSurface(out);
    for (int y = 0; y < src->h; ++y) {
        // Rows are found through the pitch, as a surface may pad its rows beyond four bytes per
        // pixel.
        const Uint8* in = static_cast<const Uint8*>(src->pixels) + y * src->pitch;
        Uint8* o = static_cast<Uint8*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < src->w; ++x) fn(in + 4 * x, o + 4 * x);
    }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(src);
    return out;
}

// Takes over the surface and frees it whether or not the texture could be made. A null surface
// gives a null texture, so a failed Derive can be passed straight in.
SDL_Texture* MakeTexture(SDL_Renderer* r, SDL_Surface* s) {
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, ResourceStore& store, RenderSystem& system)
    : m_renderer(renderer), m_store(store), m_system(system) {
    // Turned and scaled pictures and glyphs are filtered where the renderer can.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    m_text = std::make_unique<SdlText>(*this);
}

SdlRenderer::~SdlRenderer() {
    // The text drawer was built on this renderer, so it goes first, while the rest of the object
    // is still whole.
    m_text.reset();
    for (auto& [name, p] : m_pictures)
        for (SDL_Texture* t : {p.color, p.grey, p.white})
            if (t) SDL_DestroyTexture(t);
}

const SdlRenderer::Picture* SdlRenderer::GetPicture(const std::string& image) {
    if (image.empty()) return nullptr;
    if (auto it = m_pictures.find(image); it != m_pictures.end()) return &it->second;
    // Failed names are remembered, so a missing picture is reported once instead of being searched
    // for and logged at each draw.
    if (m_failed.count(image)) return nullptr;
    const AssetFile* file = m_store.Find(image, ".png");
    SDL_Surface* loaded = file ? IMG_Load(file->path.string().c_str()) : nullptr;
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
        ReportProblem("assets/" + image + ".png: " + (file ? std::string("cannot be read as a picture: ") + IMG_GetError()
                                                            : std::string("no such picture")));
        m_failed[image] = true;
        return nullptr;
    }
    Picture p;
    p.width = rgba->w;
    p.height = rgba->h;
    p.grey = MakeTexture(m_renderer, Derive(rgba, [](const Uint8* in, Uint8* o) {
        // The weights add up to 256, so the shift divides by their sum: white stays 255 and pure
        // red becomes 76. Green counts most, as it looks brightest.
        const Uint8 l = static_cast<Uint8>((in[0] * 77 + in[1] * 150 + in[2] * 29) >> 8);
        o[0] = o[1] = o[2] = l;
        o[3] = in[3];
    }));
    // Keeps just the picture's shape in its alpha. Multiplied by a tint, white becomes that tint,
    // which gives Overlay a flat colour cut to the picture.
    p.white = MakeTexture(m_renderer, Derive(rgba, [](const Uint8* in, Uint8* o) {
        o[0] = o[1] = o[2] = 255;
        o[3] = in[3];
    }));
    // Made last, because MakeTexture frees the surface that both Derive calls above read from.
    p.color = MakeTexture(m_renderer, rgba);
    return &m_pictures.emplace(image, p).first->second;
}

// Fills the cache ahead of time, so that decoding and deriving pictures does not stall the first
// frame that shows them.
void SdlRenderer::Preload() {
    for (const AssetFile* f : m_store.ListUnder("", ".png")) GetPicture(f->name);
}

void SdlRenderer::DrawTriangles(SDL_Texture* texture, const std::vector<RenderVertex>& vertices,
                                const std::vector<int>& indices, Color tint, SDL_BlendMode blend) {
    if (vertices.empty() || indices.empty()) return;
    const SDL_FPoint off = Offset();
    // The scratch buffers are members so that their memory is reused from one call to the next.
    // Vertices are moved by the offset and tinted as they are copied in, leaving the caller's
    // batch unchanged.
    m_scratch.clear();
    for (const RenderVertex& v : vertices)
        m_scratch.push_back({{v.position.x + off.x, v.position.y + off.y},
                             {Byte(v.color.r * tint.r), Byte(v.color.g * tint.g), Byte(v.color.b * tint.b),
                              Byte(v.color.a * tint.a)},
                             {v.uv.x, v.uv.y}});
    // SDL's software renderer draws an axis-aligned picture that spans most of
    // the screen wrongly (a full-screen background lost half of its quad), so
    // such a rectangle (two triangles, as the UI makes them) is drawn as a grid
    // of cells no larger than kMaxCell pixels. Positions, texture coordinates
    // and colours are affine over the rectangle, so the cells show the same picture.
    constexpr float kMaxCell = 256;
    m_scratchIndices.clear();
    const int count = static_cast<int>(m_scratch.size());
    // Must be tested before at(), which indexes the buffer without a check of its own.
    auto valid = [&](int k) { return k >= 0 && k < count; };
    auto at = [&](int k) -> const SDL_Vertex& { return m_scratch[static_cast<size_t>(k)]; };
    // One tolerance serves both pixel positions and texture coordinates, absorbing small rounding
    // differences.
    auto same = [](float x, float y) { return std::fabs(x - y) < 0.01f; };
    size_t i = 0;
    while (i + 2 < indices.size()) {
        if (i + 5 < indices.size()) {
            // Looks for two triangles a-b-c and c-d-a that share the diagonal, such as indices 0 1
            // 2 2 3 0. The shared corners are compared by position and texture coordinate, so they
            // may also be separate vertices.
            const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
            const int c2 = indices[i + 3], d = indices[i + 4], a2 = indices[i + 5];
            auto sameVertex = [&](int p, int q) {
                const SDL_Vertex &vp = at(p), &vq = at(q);
                return same(vp.position.x, vq.position.x) && same(vp.position.y, vq.position.y) &&
                       same(vp.tex_coord.x, vq.tex_coord.x) && same(vp.tex_coord.y, vq.tex_coord.y);
            };
            if (valid(a) && valid(b) && valid(c) && valid(c2) && valid(d) && valid(a2) && sameVertex(c, c2) &&
                sameVertex(a, a2)) {
                const SDL_Vertex va = at(a), vb = at(b), vc = at(c), vd = at(d);  // copies: the cells grow m_scratch
                // Requires a-b and c-d to be vertical and b-c and d-a to be horizontal; a rotated
                // quad fails this and is passed on as it is.
                const bool rectangle = same(va.position.x, vb.position.x) && same(vb.position.y, vc.position.y) &&
                                       same(vc.position.x, vd.position.x) && same(vd.position.y, va.position.y);
                const float w = std::fabs(vc.position.x - va.position.x), h = std::fabs(vc.position.y - va.position.y);
                if (rectangle && (w > kMaxCell || h > kMaxCell)) {
                    // A 1080x1920 background gives 5 by 8 cells, each 216 by 240 pixels. Rounding
                    // up keeps a cell within the limit and gives at least one cell along a side
                    // that has any length.
                    const int nx = static_cast<int>(std::ceil(w / kMaxCell)), ny = static_cast<int>(std::ceil(h / kMaxCell));
                    // Corner a at (0, 0), b at (0, 1), c at (1, 1), d at (1, 0) of the cell grid.
                    auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
                    auto lerp8 = [](Uint8 p, Uint8 q, float t) {
                        return static_cast<Uint8>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
                    };
                    // Each cell has its own four corners, as every rectangle the UI sends has.
                    auto corner = [&](int gx, int gy) {
                            // The fractions come from whole grid numbers, so neighbouring cells
                            // compute identical points on their common edge and leave no gap.
                            const float u = static_cast<float>(gx) / static_cast<float>(nx);
                            const float v = static_cast<float>(gy) / static_cast<float>(ny);
                            auto mixf = [&](float pa, float pb, float pc, float pd) {
                                // Blends along a-d and b-c by u, then between those two results by
                                // v.
                                return lerp(lerp(pa, pd, u), lerp(pb, pc, u), v);
                            };
                            auto mix8 = [&](Uint8 pa, Uint8 pb, Uint8 pc, Uint8 pd) {
                                return lerp8(lerp8(pa, pd, u), lerp8(pb, pc, u), v);
                            };
                            m_scratch.push_back(
                                {{mixf(va.position.x, vb.position.x, vc.position.x, vd.position.x),
                                  mixf(va.position.y, vb.position.y, vc.position.y, vd.position.y)},
                                 {mix8(va.color.r, vb.color.r, vc.color.r, vd.color.r),
                                  mix8(va.color.g, vb.color.g, vc.color.g, vd.color.g),
                                  mix8(va.color.b, vb.color.b, vc.color.b, vd.color.b),
                                  mix8(va.color.a, vb.color.a, vc.color.a, vd.color.a)},
                                 {mixf(va.tex_coord.x, vb.tex_coord.x, vc.tex_coord.x, vd.tex_coord.x),
                                  mixf(va.tex_coord.y, vb.tex_coord.y, vc.tex_coord.y, vd.tex_coord.y)}});
                            // The new vertex's index, which the cell loop below feeds into the
                            // index list.
                            return static_cast<int>(m_scratch.size()) - 1;
                    };
                    for (int gy = 0; gy < ny; ++gy)
                        for (int gx = 0; gx < nx; ++gx) {
                            // Keeps the a-b-c, c-d-a order of the original pair. The 40 cells of
                            // the example add 240 vertices and as many indices.
                            const int p00 = corner(gx, gy), p01 = corner(gx, gy + 1), p11 = corner(gx + 1, gy + 1);
                            const int q11 = corner(gx + 1, gy + 1), p10 = corner(gx + 1, gy), q00 = corner(gx, gy);
                            for (int k : {p00, p01, p11, q11, p10, q00}) m_scratchIndices.push_back(k);
                        }
                    // Both triangles are consumed at once. The fallback below moves on by one
                    // triangle, so a matching pair can begin at any triangle in the list.
                    i += 6;
                    continue;
                }
            }
        }
        for (size_t k = 0; k < 3; ++k) m_scratchIndices.push_back(indices[i + k]);
        i += 3;
    }
    // SDL takes the blend mode from the texture when there is one, and otherwise from the
    // renderer's draw state.
    if (texture) SDL_SetTextureBlendMode(texture, blend);
    else SDL_SetRenderDrawBlendMode(m_renderer, blend);
    SDL_RenderGeometry(m_renderer, texture, m_scratch.data(), static_cast<int>(m_scratch.size()),
                       m_scratchIndices.data(), static_cast<int>(m_scratchIndices.size()));
    // Back to the mode MakeTexture set, since the same cached texture may be drawn next by a batch
    // that is not additive.
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::Draw(const RenderList& list) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    // With no area set, the game is drawn at the output's origin in the list's own screen size.
    if (!m_hasArea) m_area = {0, 0, list.screenWidth, list.screenHeight};
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // Clears the whole output, not just the game area, which is what makes the bars around it
    // black.
    SDL_RenderClear(m_renderer);
    SDL_RenderSetClipRect(m_renderer, &m_area);
    for (const RenderCommand& cmd : list.commands) {
        switch (cmd.type) {
            case RenderCommand::Type::Clear: {
                const SDL_Rect r{m_area.x + static_cast<int>(std::lround(cmd.viewport.x)),
                                 m_area.y + static_cast<int>(std::lround(cmd.viewport.y)),
                                 static_cast<int>(std::lround(cmd.viewport.width)),
                                 static_cast<int>(std::lround(cmd.viewport.height))};
                // Blending is off so that the clear colour replaces what is there.
                SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(m_renderer, Byte(cmd.clearColor.r), Byte(cmd.clearColor.g), Byte(cmd.clearColor.b), 255);
                SDL_RenderFillRect(m_renderer, &r);
                break;
            }
            case RenderCommand::Type::Triangles:
                if (cmd.clipped) {
                    SDL_Rect r{m_area.x + static_cast<int>(std::lround(cmd.viewport.x)),
                               m_area.y + static_cast<int>(std::lround(cmd.viewport.y)),
                               static_cast<int>(std::lround(cmd.viewport.width)),
                               static_cast<int>(std::lround(cmd.viewport.height))};
                    SDL_Rect clipped;
                    // A viewport wholly outside the game area has nothing to draw. The break
                    // leaves the clip as it was, so nothing needs restoring.
                    if (!SDL_IntersectRect(&r, &m_area, &clipped)) break;
                    SDL_RenderSetClipRect(m_renderer, &clipped);
                    DrawBatch(cmd);
                    // Restored at once, because the commands that follow expect to be limited by
                    // the game area alone.
                    SDL_RenderSetClipRect(m_renderer, &m_area);
                } else {
                    DrawBatch(cmd);
                }
                break;
            case RenderCommand::Type::Text:
                m_text->Draw(cmd.text);
                break;
        }
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void SdlRenderer::DrawBatch(const RenderCommand& cmd) {
    const RenderBatch& b = cmd.batch;
    // Without a picture, whether none was named or it failed to load, the batch is drawn in its
    // plain vertex colours.
    const Picture* p = GetPicture(b.image);
    SDL_Texture* color = p ? p->color : nullptr;
    switch (b.shader) {
        case RenderShader::Default:
            DrawTriangles(color, b.vertices, b.indices, Color::White(), b.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            break;
        case RenderShader::GrayScale:
            // The grey copy over the colours by the effect amount (all grey at 1).
            if (b.amount < 1 || !p) DrawTriangles(color, b.vertices, b.indices);
            // With an amount of 0.25 the coloured picture is drawn in full and the grey copy goes
            // over it at a quarter strength. From 1 upwards the coloured pass is skipped, unless
            // there is no picture and so no grey copy.
            if (p && b.amount > 0) DrawTriangles(p->grey, b.vertices, b.indices, {1, 1, 1, b.amount});
            break;
        case RenderShader::Overlay:
            DrawTriangles(color, b.vertices, b.indices);
            // The overlay's alpha is scaled by the amount, so 0.5 alpha at an amount of 0.5 covers
            // the picture with 0.25 of the colour.
            if (b.amount > 0)
                DrawTriangles(p ? p->white : nullptr, b.vertices, b.indices,
                              {b.overlayColor.r, b.overlayColor.g, b.overlayColor.b, b.overlayColor.a * b.amount});
            break;
        case RenderShader::ScrollingBackground:
            DrawTriangles(color, b.vertices, b.indices, b.mainTint);
            DrawScrollingLayer(b);
            break;
    }
}

// The second picture of the background, tiled at its own size over the first
// picture's bounds and moved down by the scroll offset, added on in its tint.
void SdlRenderer::DrawScrollingLayer(const RenderBatch& b) {
    const Picture* sub = GetPicture(b.subImage);
    // The tile size is also the step of the loops below, so a size of zero would never reach the
    // end, and a tiny one would draw a huge number of tiles.
    if (!sub || b.subTint.a <= 0 || b.vertices.empty() || b.subTileSize.x < 1 || b.subTileSize.y < 1) return;
    // Finds the box around the first picture's vertices, which may come in any order.
    float x0 = b.vertices[0].position.x, x1 = x0, y0 = b.vertices[0].position.y, y1 = y0;
    for (const auto& v : b.vertices) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    const SDL_FPoint off = Offset();
    SDL_Rect previous;
    SDL_RenderGetClipRect(m_renderer, &previous);
    SDL_Rect bounds{static_cast<int>(std::floor(x0 + off.x)), static_cast<int>(std::floor(y0 + off.y)),
                    static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))};
    SDL_Rect clip = bounds;
    // SDL reports an empty rectangle when no clip is set, so that case uses the bounds alone.
    // Otherwise the layer must stay inside both its bounds and the clip already active, such as a
    // command's viewport.
    if (!SDL_RectEmpty(&previous) && !SDL_IntersectRect(&bounds, &previous, &clip)) return;
    SDL_RenderSetClipRect(m_renderer, &clip);
    SDL_SetTextureBlendMode(sub->color, SDL_BLENDMODE_ADD);
    // The tint goes on the texture because SDL_RenderCopyF takes no vertex colours.
    SDL_SetTextureColorMod(sub->color, Byte(b.subTint.r), Byte(b.subTint.g), Byte(b.subTint.b));
    SDL_SetTextureAlphaMod(sub->color, Byte(b.subTint.a));
    const float tw = b.subTileSize.x, th = b.subTileSize.y;
    const float shift = b.subScroll * th;
    // Starts one tile above the top to fill the gap the shift opens. With 100-pixel tiles and a
    // scroll of 0.25, rows begin 75 above the top, then 25 and 125 below it. This covers scrolls
    // from 0 to 1; the clip cuts off what sticks out.
    for (float y = y0 - th + shift; y < y1; y += th)
        for (float x = x0; x < x1; x += tw) {
            // Whole pixels, so the tiles meet without seams and do not shimmer as they move.
            const SDL_FRect dst{std::round(x + off.x), std::round(y + off.y), std::round(x + tw) - std::round(x),
                                std::round(y + th) - std::round(y)};
            // Sizes are differences of rounded edges, so they vary by a pixel: 10.4-wide tiles
            // starting at 0, with no offset, are 10 and then 11 wide.
            SDL_RenderCopyF(m_renderer, sub->color, nullptr, &dst);
        }
    // The texture is shared through the picture cache, so its tint, alpha and blend mode return to
    // their neutral values for other draws.
    SDL_SetTextureColorMod(sub->color, 255, 255, 255);
    SDL_SetTextureAlphaMod(sub->color, 255);
    SDL_SetTextureBlendMode(sub->color, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(m_renderer, SDL_RectEmpty(&previous) ? nullptr : &previous);
}

}  // namespace engine
