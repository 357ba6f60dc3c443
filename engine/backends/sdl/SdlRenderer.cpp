#include "engine/backends/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl/SdlText.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Clamps before scaling, because an out-of-range value would wrap in eight bits; 0.5 gives 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_Rect PixelRect(const Rect& r, SDL_Point offset) {
    return {offset.x + static_cast<int>(std::lround(r.x)), offset.y + static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool SameVertices(const std::vector<RenderVertex>& a, const std::vector<RenderVertex>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const RenderVertex &p = a[i], &q = b[i];
        if (p.position.x != q.position.x || p.position.y != q.position.y || p.uv.x != q.uv.x || p.uv.y != q.uv.y ||
            p.color.r != q.color.r || p.color.g != q.color.g || p.color.b != q.color.b || p.color.a != q.color.a)
            return false;
    }
    return true;
}

bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The bounds of the vertices (screen pixels).
void Bounds(const std::vector<RenderVertex>& vertices, float& x0, float& y0, float& x1, float& y1) {
    x0 = x1 = vertices[0].position.x;
    y0 = y1 = vertices[0].position.y;
    for (const auto& v : vertices) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, ResourceStore& store, RenderSystem& system)
    : m_renderer(renderer), m_system(system), m_pictures(renderer, store) {
    // Turned and scaled pictures and glyphs are filtered where the renderer can
    // (textures take the quality in force when they are made).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        m_targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    }
    // The software renderer's output keeps its pixels from one frame to the next.
    m_partial = m_software;
    m_text = std::make_unique<SdlText>(*this);
}

SdlRenderer::~SdlRenderer() {
    m_text.reset();
    for (SDL_Texture* t : {m_composed, m_layered, m_tile})
        if (t) SDL_DestroyTexture(t);
}

void SdlRenderer::SetClip(const SDL_Rect& clip) {
    if (SameRect(clip, m_batch.clip)) return;
    Flush();
    m_batch.clip = clip;
    ApplyClip();
}

// The clip in force on the renderer: what the draws ask for, inside the
// rectangle being redrawn when only what changed is drawn.
void SdlRenderer::ApplyClip() {
    SDL_Rect clip = m_batch.clip;
    if (m_limited && !SDL_IntersectRect(&m_batch.clip, &m_limit, &clip)) clip = {m_limit.x, m_limit.y, 0, 0};
    SDL_RenderSetClipRect(m_renderer, &clip);
}

void SdlRenderer::Flush() {
    Batch& b = m_batch;
    if (b.indices.empty()) return;
    if (b.texture) SDL_SetTextureBlendMode(b.texture, b.blend);
    else SDL_SetRenderDrawBlendMode(m_renderer, b.blend);
    SDL_RenderGeometry(m_renderer, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.indices.data(),
                       static_cast<int>(b.indices.size()));
    if (b.texture) SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_BLEND);
    ++m_frame.geometryCalls;
    m_frame.triangles += static_cast<int>(b.indices.size() / 3);
    b.vertices.clear();
    b.indices.clear();
}

// The triangles as SDL takes them: `out` holds the vertices (more are added
// for cells), `outIndices` the triangles over them.
void SdlRenderer::Prepare(std::vector<SDL_Vertex>& out, const std::vector<int>& indices, std::vector<int>& outIndices) {
    // SDL's software renderer draws an axis-aligned picture that spans most of
    // the screen wrongly (a full-screen background lost half of its quad), so
    // such a rectangle (two triangles, as the UI makes them) is drawn as a grid
    // of cells no larger than kMaxCell pixels. Positions, texture coordinates
    // and colours are affine over the rectangle, so the cells show the same picture.
    constexpr float kMaxCell = 256;
    outIndices.clear();
    const int count = static_cast<int>(out.size());
    auto valid = [&](int k) { return k >= 0 && k < count; };
    auto at = [&](int k) -> const SDL_Vertex& { return out[static_cast<size_t>(k)]; };
    auto same = [](float x, float y) { return std::fabs(x - y) < 0.01f; };
    size_t i = 0;
    while (i + 2 < indices.size()) {
        if (i + 5 < indices.size()) {
            const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
            const int c2 = indices[i + 3], d = indices[i + 4], a2 = indices[i + 5];
            auto sameVertex = [&](int p, int q) {
                const SDL_Vertex &vp = at(p), &vq = at(q);
                return same(vp.position.x, vq.position.x) && same(vp.position.y, vq.position.y) &&
                       same(vp.tex_coord.x, vq.tex_coord.x) && same(vp.tex_coord.y, vq.tex_coord.y);
            };
            if (valid(a) && valid(b) && valid(c) && valid(c2) && valid(d) && valid(a2) && sameVertex(c, c2) &&
                sameVertex(a, a2)) {
                const SDL_Vertex va = at(a), vb = at(b), vc = at(c), vd = at(d);  // copies: the cells grow out
                const bool rectangle = same(va.position.x, vb.position.x) && same(vb.position.y, vc.position.y) &&
                                       same(vc.position.x, vd.position.x) && same(vd.position.y, va.position.y);
                const float w = std::fabs(vc.position.x - va.position.x), h = std::fabs(vc.position.y - va.position.y);
                if (rectangle && (w > kMaxCell || h > kMaxCell)) {
                    const int nx = static_cast<int>(std::ceil(w / kMaxCell)),
                              ny = static_cast<int>(std::ceil(h / kMaxCell));
                    // Corner a at (0, 0), b at (0, 1), c at (1, 1), d at (1, 0) of the cell grid.
                    auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
                    auto lerp8 = [](Uint8 p, Uint8 q, float t) {
                        return static_cast<Uint8>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * t));
                    };
                    // Each cell has its own four corners, as every rectangle the UI sends has.
                    auto corner = [&](int gx, int gy) {
                        const float u = static_cast<float>(gx) / static_cast<float>(nx);
                        const float v = static_cast<float>(gy) / static_cast<float>(ny);
                        auto mixf = [&](float pa, float pb, float pc, float pd) {
                            return lerp(lerp(pa, pd, u), lerp(pb, pc, u), v);
                        };
                        auto mix8 = [&](Uint8 pa, Uint8 pb, Uint8 pc, Uint8 pd) {
                            return lerp8(lerp8(pa, pd, u), lerp8(pb, pc, u), v);
                        };
                        out.push_back({{mixf(va.position.x, vb.position.x, vc.position.x, vd.position.x),
                                        mixf(va.position.y, vb.position.y, vc.position.y, vd.position.y)},
                                       {mix8(va.color.r, vb.color.r, vc.color.r, vd.color.r),
                                        mix8(va.color.g, vb.color.g, vc.color.g, vd.color.g),
                                        mix8(va.color.b, vb.color.b, vc.color.b, vd.color.b),
                                        mix8(va.color.a, vb.color.a, vc.color.a, vd.color.a)},
                                       {mixf(va.tex_coord.x, vb.tex_coord.x, vc.tex_coord.x, vd.tex_coord.x),
                                        mixf(va.tex_coord.y, vb.tex_coord.y, vc.tex_coord.y, vd.tex_coord.y)}});
                        return static_cast<int>(out.size()) - 1;
                    };
                    for (int gy = 0; gy < ny; ++gy)
                        for (int gx = 0; gx < nx; ++gx) {
                            const int p00 = corner(gx, gy), p01 = corner(gx, gy + 1), p11 = corner(gx + 1, gy + 1);
                            const int q11 = corner(gx + 1, gy + 1), p10 = corner(gx + 1, gy), q00 = corner(gx, gy);
                            for (int k : {p00, p01, p11, q11, p10, q00}) outIndices.push_back(k);
                        }
                    i += 6;
                    continue;
                }
            }
        }
        // A triangle naming a vertex that is not there is left out (SDL would refuse the whole batch).
        if (valid(indices[i]) && valid(indices[i + 1]) && valid(indices[i + 2]))
            for (size_t k = 0; k < 3; ++k) outIndices.push_back(indices[i + k]);
        i += 3;
    }
}

void SdlRenderer::DrawTriangles(const TextureRegion* region, const std::vector<RenderVertex>& vertices,
                                const std::vector<int>& indices, Color tint, SDL_BlendMode blend) {
    if (vertices.empty() || indices.empty()) return;
    SDL_Texture* texture = region ? region->texture : nullptr;
    if (texture != m_batch.texture || blend != m_batch.blend) {
        Flush();
        m_batch.texture = texture;
        m_batch.blend = blend;
    }
    const SDL_FPoint off = m_offset;
    m_scratch.clear();
    for (const RenderVertex& v : vertices) {
        const SDL_FPoint uv = region ? SDL_FPoint{region->U(v.uv.x), region->V(v.uv.y)} : SDL_FPoint{v.uv.x, v.uv.y};
        m_scratch.push_back(
            {{v.position.x + off.x, v.position.y + off.y},
             {Byte(v.color.r * tint.r), Byte(v.color.g * tint.g), Byte(v.color.b * tint.b), Byte(v.color.a * tint.a)},
             uv});
    }
    Prepare(m_scratch, indices, m_scratchIndices);
    // Into the batch: the vertices after those already there, the indices shifted by as many.
    const int base = static_cast<int>(m_batch.vertices.size());
    m_batch.vertices.insert(m_batch.vertices.end(), m_scratch.begin(), m_scratch.end());
    for (int k : m_scratchIndices) m_batch.indices.push_back(base + k);
}

void SdlRenderer::Draw(const RenderList& list) {
    m_frame = {};
    if (!m_hasArea) m_area = {0, 0, list.screenWidth, list.screenHeight};
    m_offset = {static_cast<float>(m_area.x), static_cast<float>(m_area.y)};
    // A background that is composed hides everything drawn before it: those
    // commands (the camera's clear among them) are not drawn, nor the black
    // around the screen area when the area fills the output.
    size_t first = list.commands.size();
    while (first > 0) {
        const RenderCommand& cmd = list.commands[first - 1];
        if (cmd.type == RenderCommand::Type::Triangles && cmd.batch.shader == RenderShader::ScrollingBackground &&
            !cmd.clipped && Composable(cmd.batch, m_pictures.Get(cmd.batch.image)))
            break;
        --first;
    }
    if (first > 0) --first;  // the background itself is drawn
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);

    // What this frame draws, each command's key and bounds, beside the last frame's.
    const bool compare =
        m_partial && m_drawnValid && SameRect(m_drawnArea, m_area) && m_drawnOutW == outW && m_drawnOutH == outH;
    m_drawing.clear();
    if (m_partial)
        for (size_t i = first; i < list.commands.size(); ++i)
            m_drawing.push_back({KeyOf(list.commands[i]), BoundsOf(list.commands[i])});
    m_damage.whole = !compare || !FindDamage(m_damage.rects);
    if (m_damage.whole) m_damage.rects.clear();

    if (m_damage.whole) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        if (first == 0 || m_area.x != 0 || m_area.y != 0 || m_area.w != outW || m_area.h != outH) {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
        }
        m_batch.clip = m_area;
        SDL_RenderSetClipRect(m_renderer, &m_area);
        DrawCommands(list, first, nullptr);
    } else {
        // Only the rectangles where this frame differs, each with what falls on it.
        for (const SDL_Rect& rect : m_damage.rects) {
            m_limit = rect;
            m_limited = true;
            m_batch.clip = m_area;
            ApplyClip();
            if (first == 0) {
                SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
                SDL_RenderFillRect(m_renderer, &rect);
            }
            DrawCommands(list, first, &rect);
            Flush();
        }
        m_limited = false;
    }
    Flush();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (m_partial) {
        m_drawn.swap(m_drawing);
        m_drawnValid = true;
        m_drawnArea = m_area;
        m_drawnOutW = outW;
        m_drawnOutH = outH;
    }
    m_last = m_frame;
}

// The commands from `first` in order; with `only`, those whose bounds meet it.
void SdlRenderer::DrawCommands(const RenderList& list, size_t first, const SDL_Rect* only) {
    const SDL_Point origin{m_area.x, m_area.y};
    for (size_t i = first; i < list.commands.size(); ++i) {
        if (only && !SDL_HasIntersection(&m_drawing[i - first].bounds, only)) continue;
        const RenderCommand& cmd = list.commands[i];
        switch (cmd.type) {
            case RenderCommand::Type::Clear: {
                const SDL_Rect r = PixelRect(cmd.viewport, origin);
                SetClip(m_area);
                Flush();
                SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(m_renderer, Byte(cmd.clearColor.r), Byte(cmd.clearColor.g),
                                       Byte(cmd.clearColor.b), 255);
                SDL_RenderFillRect(m_renderer, &r);
                break;
            }
            case RenderCommand::Type::Triangles:
                if (cmd.clipped) {
                    const SDL_Rect r = PixelRect(cmd.viewport, origin);
                    SDL_Rect clipped;
                    if (!SDL_IntersectRect(&r, &m_area, &clipped)) break;
                    SetClip(clipped);
                } else {
                    SetClip(m_area);
                }
                DrawBatch(cmd);
                break;
            case RenderCommand::Type::Text:
                SetClip(m_area);
                m_text->Draw(cmd.text);
                break;
        }
    }
}

// --- what changed since the last frame --------------------------------------------

namespace {

struct Hasher {
    uint64_t h = 14695981039346656037ull;
    void Bytes(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    void Colour(Color c) {
        for (float f : {c.r, c.g, c.b, c.a}) Value(f);
    }
    void Point(Vector2 p) {
        Value(p.x);
        Value(p.y);
    }
};

}  // namespace

uint64_t SdlRenderer::KeyOf(const RenderCommand& cmd) {
    Hasher h;
    h.Value(static_cast<int>(cmd.type));
    switch (cmd.type) {
        case RenderCommand::Type::Clear:
            for (float f : {cmd.viewport.x, cmd.viewport.y, cmd.viewport.width, cmd.viewport.height}) h.Value(f);
            h.Colour(cmd.clearColor);
            break;
        case RenderCommand::Type::Triangles: {
            const RenderBatch& b = cmd.batch;
            h.Value(cmd.clipped);
            if (cmd.clipped)
                for (float f : {cmd.viewport.x, cmd.viewport.y, cmd.viewport.width, cmd.viewport.height}) h.Value(f);
            h.Text(b.image);
            h.Value(static_cast<int>(b.shader));
            h.Value(b.additive);
            h.Value(b.amount);
            h.Colour(b.overlayColor);
            if (b.shader == RenderShader::ScrollingBackground) {
                // The layer as drawn: its tiles in whole pixels, not the scroll offset itself.
                h.Text(b.subImage);
                h.Colour(b.mainTint);
                h.Colour(b.subTint);
                std::vector<SDL_FRect> tiles;
                TilesOf(b, tiles);
                for (const SDL_FRect& t : tiles)
                    for (float f : {t.x, t.y, t.w, t.h}) h.Value(f);
            }
            // The vertices as SDL gets them. Triangles that share no vertex are
            // drawn by the software renderer at whole pixels (it drops the
            // fraction), so there a move within a pixel changes nothing; two that
            // share an edge may be drawn as one rectangle, from exact positions.
            std::vector<SDL_Vertex> prepared;
            for (const RenderVertex& v : b.vertices)
                prepared.push_back({{v.position.x + m_offset.x, v.position.y + m_offset.y},
                                    {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)},
                                    {v.uv.x, v.uv.y}});
            std::vector<int> indices;
            Prepare(prepared, b.indices, indices);
            std::vector<int> uses(prepared.size(), 0);
            bool shared = false;
            for (int k : indices) shared = shared || ++uses[static_cast<size_t>(k)] > 1;
            h.Value(shared);
            for (const SDL_Vertex& v : prepared) {
                if (m_software && !shared) {
                    h.Value(static_cast<int>(v.position.x));
                    h.Value(static_cast<int>(v.position.y));
                } else {
                    h.Value(v.position.x);
                    h.Value(v.position.y);
                }
                h.Value(v.color);
                h.Value(v.tex_coord.x);
                h.Value(v.tex_coord.y);
            }
            h.Value(indices.size());
            h.Bytes(indices.data(), indices.size() * sizeof(int));
            break;
        }
        case RenderCommand::Type::Text: {
            const RenderText& t = cmd.text;
            h.Value(t.label);
            if (t.label) {
                const Label& l = *t.label;
                h.Text(l.text());
                h.Value(l.fontSize());
                h.Colour(l.color());
                h.Text(l.material());
                h.Value(static_cast<int>(l.alignment));
                h.Value(static_cast<int>(l.verticalAlignment));
                h.Value(l.wordWrap);
                h.Value(l.richText);
                h.Value(l.arcDegrees);
                if (const RectTransform* rt = l.rectTransform()) {
                    const Rect r = rt->rect();
                    for (float f : {r.x, r.y, r.width, r.height}) h.Value(f);
                }
            }
            h.Point(t.origin);
            h.Point(t.axisX);
            h.Point(t.axisY);
            h.Value(t.pixelsPerUnit);
            h.Value(t.masked);
            h.Value(t.maskInverted);
            for (Vector2 p : t.mask) h.Point(p);
            break;
        }
    }
    return h.h;
}

// Where a command can draw (output pixels, inside the screen area).
SDL_Rect SdlRenderer::BoundsOf(const RenderCommand& cmd) {
    const SDL_Point origin{m_area.x, m_area.y};
    SDL_Rect r{0, 0, 0, 0};
    auto around = [&](float x0, float y0, float x1, float y1) {
        // A pixel more on each side: rounding and filtering at the edges.
        const int l = static_cast<int>(std::floor(x0 + m_offset.x)) - 1,
                  t = static_cast<int>(std::floor(y0 + m_offset.y)) - 1;
        const int rr = static_cast<int>(std::ceil(x1 + m_offset.x)) + 1,
                  b = static_cast<int>(std::ceil(y1 + m_offset.y)) + 1;
        return SDL_Rect{l, t, rr - l, b - t};
    };
    switch (cmd.type) {
        case RenderCommand::Type::Clear: r = PixelRect(cmd.viewport, origin); break;
        case RenderCommand::Type::Triangles: {
            if (cmd.batch.vertices.empty()) return r;
            float x0, y0, x1, y1;
            Bounds(cmd.batch.vertices, x0, y0, x1, y1);
            r = around(x0, y0, x1, y1);
            if (cmd.clipped) {
                const SDL_Rect v = PixelRect(cmd.viewport, origin);
                if (!SDL_IntersectRect(&r, &v, &r)) return {0, 0, 0, 0};
            }
            break;
        }
        case RenderCommand::Type::Text: {
            const SDL_FRect f = m_text->Bounds(cmd.text);
            if (f.w <= 0 || f.h <= 0) return r;
            r = around(f.x, f.y, f.x + f.w, f.y + f.h);
            break;
        }
    }
    SDL_Rect inside;
    return SDL_IntersectRect(&r, &m_area, &inside) ? inside : SDL_Rect{0, 0, 0, 0};
}

// The rectangles where this frame differs from the last. Commands that draw
// nothing (no bounds) are left aside. With as many commands as the last frame,
// where the commands at the same place differ (in either frame's bounds);
// else where the commands between the longest run the frames begin with alike
// and the longest run they end with alike lay. Elsewhere each pixel is drawn by
// the same commands in the same order, so it stays as it is. False: too much
// changed, draw it all.
bool SdlRenderer::FindDamage(std::vector<SDL_Rect>& rects) const {
    rects.clear();
    auto visible = [](const std::vector<Drawn>& all) {
        std::vector<const Drawn*> out;
        for (const Drawn& d : all)
            if (d.bounds.w > 0 && d.bounds.h > 0) out.push_back(&d);
        return out;
    };
    const std::vector<const Drawn*> before = visible(m_drawn), now = visible(m_drawing);
    auto same = [](const Drawn* a, const Drawn* b) { return a->key == b->key && SameRect(a->bounds, b->bounds); };
    const size_t n = before.size(), m = now.size();
    if (n == m) {
        for (size_t i = 0; i < n; ++i)
            if (!same(before[i], now[i])) {
                rects.push_back(before[i]->bounds);
                rects.push_back(now[i]->bounds);
            }
    } else {
        size_t head = 0;
        while (head < n && head < m && same(before[head], now[head])) ++head;
        size_t tail = 0;
        while (tail < n - head && tail < m - head && same(before[n - 1 - tail], now[m - 1 - tail])) ++tail;
        for (size_t i = head; i < n - tail; ++i) rects.push_back(before[i]->bounds);
        for (size_t i = head; i < m - tail; ++i) rects.push_back(now[i]->bounds);
    }
    // Rectangles that meet become one; many become their bounds.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (SDL_HasIntersection(&rects[i], &rects[j])) {
                    SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
    constexpr size_t kMostRects = 8;
    if (rects.size() > kMostRects) {
        for (size_t i = 1; i < rects.size(); ++i) SDL_UnionRect(&rects[0], &rects[i], &rects[0]);
        rects.resize(1);
    }
    int64_t area = 0;
    for (const SDL_Rect& r : rects) area += static_cast<int64_t>(r.w) * r.h;
    return area * 2 <= static_cast<int64_t>(m_area.w) * m_area.h;
}

void SdlRenderer::DrawBatch(const RenderCommand& cmd) {
    const RenderBatch& b = cmd.batch;
    const Picture* p = m_pictures.Get(b.image);
    const TextureRegion* color = p ? &p->region : nullptr;
    switch (b.shader) {
        case RenderShader::Default:
            DrawTriangles(color, b.vertices, b.indices, Color::White(),
                          b.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            break;
        case RenderShader::GrayScale: {
            // The grey copy over the colours by the effect amount (all grey at 1).
            if (b.amount < 1 || !p) DrawTriangles(color, b.vertices, b.indices);
            const Picture* grey = p && b.amount > 0 ? m_pictures.Get(b.image, SdlPictures::Look::Grey) : nullptr;
            if (grey) DrawTriangles(&grey->region, b.vertices, b.indices, {1, 1, 1, b.amount});
            break;
        }
        case RenderShader::Overlay:
            DrawTriangles(color, b.vertices, b.indices);
            if (b.amount > 0) {
                const Picture* white = p ? m_pictures.Get(b.image, SdlPictures::Look::White) : nullptr;
                DrawTriangles(white ? &white->region : nullptr, b.vertices, b.indices,
                              {b.overlayColor.r, b.overlayColor.g, b.overlayColor.b, b.overlayColor.a * b.amount});
            }
            break;
        case RenderShader::ScrollingBackground: DrawBackground(b, p); break;
    }
}

// The background's second picture this frame: its tiles, at its own size on
// the screen, over the first picture's bounds, moved down by the scroll offset
// (whole pixels, so the tiles meet without seams and do not shimmer as they
// move; screen pixels without the screen area's offset). False: none to draw.
void SdlRenderer::TilesOf(const RenderBatch& b, std::vector<SDL_FRect>& tiles) {
    tiles.clear();
    if (b.subTint.a <= 0 || b.vertices.empty() || b.subTileSize.x < 1 || b.subTileSize.y < 1) return;
    float x0, y0, x1, y1;
    Bounds(b.vertices, x0, y0, x1, y1);
    const float tw = b.subTileSize.x, th = b.subTileSize.y;
    const float shift = b.subScroll * th;
    for (float y = y0 - th + shift; y < y1; y += th)
        for (float x = x0; x < x1; x += tw)
            tiles.push_back(
                {std::round(x), std::round(y), std::round(x + tw) - std::round(x), std::round(y + th) - std::round(y)});
}

bool SdlRenderer::LayerOf(const RenderBatch& b, Layer& layer) {
    layer.sub = m_pictures.Get(b.subImage);
    layer.tiles.clear();
    if (!layer.sub || b.subTint.a <= 0 || b.vertices.empty() || b.subTileSize.x < 1 || b.subTileSize.y < 1)
        return false;
    float x0, y0, x1, y1;
    Bounds(b.vertices, x0, y0, x1, y1);
    layer.bounds = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                    static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))};
    const float tw = b.subTileSize.x, th = b.subTileSize.y;
    TilesOf(b, layer.tiles);
    layer.wholeTiles = std::fabs(tw - std::round(tw)) < 1e-3f && std::fabs(th - std::round(th)) < 1e-3f;
    layer.tileW = static_cast<int>(std::lround(tw));
    layer.tileH = static_cast<int>(std::lround(th));
    return true;
}

// The layer's tiles added in its tint onto what is drawn, `offset` added.
void SdlRenderer::DrawLayer(const RenderBatch& b, const Layer& layer, SDL_FPoint offset) {
    const Color tint = b.subTint;
    if (m_software) {
        // Copies onto the surface: the tile scaled once (else the picture scaled per tile).
        Flush();
        SDL_Texture* tile = layer.wholeTiles ? ScaledTile(*layer.sub, layer.tileW, layer.tileH) : nullptr;
        SDL_Texture* texture = tile ? tile : layer.sub->region.texture;
        const SDL_Rect* source = tile ? nullptr : &layer.sub->region.rect;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(texture, Byte(tint.r), Byte(tint.g), Byte(tint.b));
        SDL_SetTextureAlphaMod(texture, Byte(tint.a));
        for (const SDL_FRect& t : layer.tiles) {
            const SDL_FRect dst{t.x + offset.x, t.y + offset.y, t.w, t.h};
            SDL_RenderCopyF(m_renderer, texture, source, &dst);
            ++m_frame.copies;
        }
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return;
    }
    // One batch of quads from the picture's region (DrawTriangles adds m_offset).
    std::vector<RenderVertex> quads;
    std::vector<int> indices;
    const SDL_FPoint shift{offset.x - m_offset.x, offset.y - m_offset.y};
    for (const SDL_FRect& t : layer.tiles) {
        const float l = t.x + shift.x, top = t.y + shift.y, r = l + t.w, bottom = top + t.h;
        const int base = static_cast<int>(quads.size());
        quads.push_back({{l, top}, Color::White(), {0, 0}});
        quads.push_back({{l, bottom}, Color::White(), {0, 1}});
        quads.push_back({{r, bottom}, Color::White(), {1, 1}});
        quads.push_back({{r, top}, Color::White(), {1, 0}});
        for (int k : {0, 1, 2, 2, 3, 0}) indices.push_back(base + k);
    }
    DrawTriangles(&layer.sub->region, quads, indices, tint, SDL_BLENDMODE_ADD);
    Flush();
}

void SdlRenderer::DrawBackground(const RenderBatch& b, const Picture* p) {
    Layer layer;
    const bool hasLayer = LayerOf(b, layer);
    if (DrawComposedBackground(b, p, hasLayer ? &layer : nullptr)) return;
    DrawTriangles(p ? &p->region : nullptr, b.vertices, b.indices, b.mainTint);
    if (!hasLayer) return;
    const SDL_Rect previous = m_batch.clip;
    const SDL_Rect bounds{layer.bounds.x + m_area.x, layer.bounds.y + m_area.y, layer.bounds.w, layer.bounds.h};
    SDL_Rect clip;
    if (!SDL_IntersectRect(&bounds, &previous, &clip)) return;
    SetClip(clip);
    DrawLayer(b, layer, m_offset);
    SetClip(previous);
}

// An opaque background over the whole screen hides what is below it, so it is
// composed into textures of the screen's size and copied (no blending, no
// scaling) each frame: the tinted picture, drawn again only when its picture,
// place, colours or tint change, and over it the scrolling layer, added again
// only when a tile moves by a whole pixel or the layer's tint changes. The
// same triangles and copies the same way: the same picture as drawing them here.
bool SdlRenderer::Composable(const RenderBatch& b, const Picture* p) const {
    if (!m_targets || !p || !p->opaque || b.mainTint.a < 1 || b.vertices.empty() || m_area.w <= 0 || m_area.h <= 0)
        return false;
    for (const RenderVertex& v : b.vertices)
        if (v.color.a < 1) return false;
    float x0, y0, x1, y1;
    Bounds(b.vertices, x0, y0, x1, y1);
    return x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(m_area.w) && y1 >= static_cast<float>(m_area.h);
}

bool SdlRenderer::DrawComposedBackground(const RenderBatch& b, const Picture* p, const Layer* layer) {
    if (!SameRect(m_batch.clip, m_area) || !Composable(b, p)) return false;
    const int w = m_area.w, h = m_area.h;
    Flush();
    if (m_composedW != w || m_composedH != h || !m_composed || !m_layered) {
        for (SDL_Texture** t : {&m_composed, &m_layered}) {
            if (*t) SDL_DestroyTexture(*t);
            *t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
        }
        m_composedW = w;
        m_composedH = h;
        m_composedImage.clear();
        m_layeredTiles.clear();
        m_layeredValid = false;
        if (!m_composed || !m_layered) return false;
    }
    const SDL_FPoint offset = m_offset;
    auto into = [&](SDL_Texture* target) {
        if (SDL_SetRenderTarget(m_renderer, target) != 0) return false;
        m_offset = {0, 0};
        return true;
    };
    auto back = [&] {
        Flush();
        m_offset = offset;
        SDL_SetRenderTarget(m_renderer, nullptr);
        ApplyClip();
    };
    // 1. The tinted picture.
    if (m_composedImage != b.image || !SameColor(m_composedTint, b.mainTint) || m_composedIndices != b.indices ||
        !SameVertices(m_composedVertices, b.vertices)) {
        if (!into(m_composed)) return false;
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        DrawTriangles(&p->region, b.vertices, b.indices, b.mainTint);
        back();
        m_composedImage = b.image;
        m_composedVertices = b.vertices;
        m_composedIndices = b.indices;
        m_composedTint = b.mainTint;
        ++m_composedGeneration;
        m_layeredValid = false;
    }
    // 2. The layer over it.
    const SDL_Color tint = layer ? SDL_Color{Byte(b.subTint.r), Byte(b.subTint.g), Byte(b.subTint.b), Byte(b.subTint.a)}
                                 : SDL_Color{0, 0, 0, 0};
    auto sameTiles = [&] {
        if (!layer) return m_layeredTiles.empty();
        if (layer->tiles.size() != m_layeredTiles.size() || layer->sub->region.texture != m_layeredSource ||
            !SameRect(layer->sub->region.rect, m_layeredSourceRect))
            return false;
        for (size_t i = 0; i < m_layeredTiles.size(); ++i) {
            const SDL_FRect &a = layer->tiles[i], &c = m_layeredTiles[i];
            if (a.x != c.x || a.y != c.y || a.w != c.w || a.h != c.h) return false;
        }
        return true;
    };
    if (!m_layeredValid || m_layeredGeneration != m_composedGeneration || !sameTiles() || tint.r != m_layeredTint.r ||
        tint.g != m_layeredTint.g || tint.b != m_layeredTint.b || tint.a != m_layeredTint.a) {
        if (!into(m_layered)) return false;
        SDL_SetTextureBlendMode(m_composed, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m_renderer, m_composed, nullptr, nullptr);
        if (layer) {
            SDL_Rect clip;
            const SDL_Rect whole{0, 0, w, h};
            if (SDL_IntersectRect(&layer->bounds, &whole, &clip)) {
                SDL_RenderSetClipRect(m_renderer, &clip);
                DrawLayer(b, *layer, {0, 0});
            }
        }
        back();
        m_layeredGeneration = m_composedGeneration;
        m_layeredTiles = layer ? layer->tiles : std::vector<SDL_FRect>{};
        m_layeredSource = layer ? layer->sub->region.texture : nullptr;
        m_layeredSourceRect = layer ? layer->sub->region.rect : SDL_Rect{0, 0, 0, 0};
        m_layeredTint = tint;
        m_layeredValid = true;
    }
    // 3. On the screen.
    SDL_SetTextureBlendMode(m_layered, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, m_layered, nullptr, &m_area);
    ++m_frame.copies;
    return true;
}

// The second picture scaled once to the size of a tile on the screen (the
// software renderer then adds it without scaling each frame).
SDL_Texture* SdlRenderer::ScaledTile(const Picture& sub, int w, int h) {
    if (m_tile && m_tileW == w && m_tileH == h && m_tileSource == sub.region.texture &&
        SameRect(m_tileSourceRect, sub.region.rect))
        return m_tile;
    if (m_tile) SDL_DestroyTexture(m_tile);
    Uint32 format = SDL_PIXELFORMAT_RGBA32;
    SDL_QueryTexture(sub.region.texture, &format, nullptr, nullptr, nullptr);
    m_tile = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    m_tileSource = nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    SDL_Rect clip;
    SDL_RenderGetClipRect(m_renderer, &clip);
    if (!m_tile || SDL_SetRenderTarget(m_renderer, m_tile) != 0) return nullptr;
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
    SDL_SetTextureBlendMode(sub.region.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(sub.region.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sub.region.texture, 255);
    SDL_RenderCopy(m_renderer, sub.region.texture, &sub.region.rect, nullptr);
    SDL_SetTextureBlendMode(sub.region.texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(m_renderer, previous);
    SDL_RenderSetClipRect(m_renderer, SDL_RectEmpty(&clip) ? nullptr : &clip);
    m_tileW = w;
    m_tileH = h;
    m_tileSource = sub.region.texture;
    m_tileSourceRect = sub.region.rect;
    return m_tile;
}

}  // namespace engine
