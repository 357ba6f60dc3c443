/*
 * Turns a label's laid-out rich text into textured quads for the renderer. Draw takes the label's
 * layout from a cache or builds it with Measure, then walks the placed runs: sprites go straight
 * to Quad, while text goes through DrawGlyphs, which gets its textures from Run, which in turn
 * gets its fonts from Font. Layout works in label units with y up, while fonts and textures are
 * sized in pixels, so sizes are multiplied by pixels per unit on the way in and divided by it on
 * the way out. Bounds reuses the same path with a flag that makes Quad record corners instead of
 * drawing.
 */
#include "engine/backends/sdl/SdlText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"
#include "engine/text/FontStyle.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Limits both the rendered runs and the label layouts. Either cache is emptied whole when it
// reaches this size, so no order of use has to be kept.
constexpr size_t kMaxCachedRuns = 2048;
constexpr float kSpriteAscent = 0.8f;  // inline sprites sit on the baseline, a little below the cap height

// The bytes of each character of a UTF-8 text.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xEA, for example, shifted right by 4 is 0xE, so three
        // bytes. A stray continuation byte or other invalid lead counts as one byte, so the loop
        // still moves forward.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A character cut off at the end of the text takes just the bytes that are left.
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string SdlText::FindFontFile(bool bold) {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    // Candidates are tried in the order they are added, so the environment variable wins over the
    // store's fonts, and those over the system's.
    if (const char* env = std::getenv(bold ? "QV_FONT_BOLD" : "QV_FONT"); env && *env) candidates.emplace_back(env);
    if (ResourceStore* store = ResourceStore::Current()) {
        for (const AssetFile* f : store->ListUnder("Fonts", ".ttf"))
            if ((f->name.find("Bold") != std::string::npos) == bold) candidates.push_back(f->path);
    }
    // Debian's fonts-nanum: rounded faces first, as the game's own font is round.
    static const char* const kBold[] = {"NanumSquareRoundB.ttf", "NanumGothicBold.ttf", "NanumBarunGothicBold.ttf"};
    static const char* const kRegular[] = {"NanumSquareRoundR.ttf", "NanumGothic.ttf", "NanumBarunGothic.ttf"};
    for (const char* name : bold ? kBold : kRegular)
        candidates.push_back(fs::path("/usr/share/fonts/truetype/nanum") / name);
    for (const auto& p : candidates) {
        // With an error code, a path that cannot be read counts as not found instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    // Without a bold face the regular one stands in. The recursion is one level deep, since the
    // regular search ends with an empty string.
    return bold ? FindFontFile(false) : std::string();
}

SdlText::SdlText(SdlRenderer& renderer) : m_renderer(renderer) {
    // SDL_ttf counts its starts: each text drawer starts it once and ends it
    // once, so that one drawer's end never shuts it down under another's fonts.
    if (TTF_Init() != 0) {
        ReportProblem(std::string("text: SDL_ttf does not start: ") + TTF_GetError());
        // Both file names stay empty here, so HasFont answers false and Draw returns at once.
        return;
    }
    m_ttfStarted = true;
    m_regularFile = FindFontFile(false);
    m_boldFile = FindFontFile(true);
    if (m_regularFile.empty())
        ReportProblem(
            "text: no font with Hangul and Latin glyphs found (install fonts-nanum, or set QV_FONT to a .ttf); labels "
            "are not drawn");
}

SdlText::~SdlText() {
    for (auto& [key, run] : m_runs)
        if (run.texture) SDL_DestroyTexture(run.texture);
    // Fonts have to be closed before TTF_Quit, which ends the library they belong to.
    for (auto& [key, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    if (m_ttfStarted) TTF_Quit();
}

// The outline is part of the key because SDL_ttf keeps it as a state of the font object: plain and
// outlined glyphs of one size need two fonts.
TTF_Font* SdlText::Font(int pixels, bool bold, int outline) {
    const auto key = std::make_tuple(pixels, bold, outline);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    const std::string& file = bold ? m_boldFile : m_regularFile;
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixels);
    if (!font && !m_reported) {
        ReportProblem("text: " + file + ": cannot be opened: " + TTF_GetError());
        m_reported = true;
    }
    if (font) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(font, outline);
    }
    // A failed open is stored as null too, so the file is not tried again for the same key on each
    // frame.
    m_fonts[key] = font;
    return font;
}

const SdlText::RunTexture* SdlText::Run(const std::string& text, int pixels, bool bold, int outline) {
    // "Hi" at 24 pixels, bold, with outline 2 gives "Hi", the separator, then "24b2". The
    // separator keeps digits that end the text apart from the size.
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixels) + (bold ? "b" : "r") + std::to_string(outline);
    if (auto it = m_runs.find(key); it != m_runs.end()) return &it->second;
    if (m_runs.size() >= kMaxCachedRuns) {  // texts that change every frame (a countdown) must not pile up
        // RunTexture does not free its texture, so the textures must be destroyed before the map
        // is cleared.
        for (auto& [k, run] : m_runs)
            if (run.texture) SDL_DestroyTexture(run.texture);
        m_runs.clear();
    }
    TTF_Font* font = Font(pixels, bold, outline);
    RunTexture run;
    if (font && !text.empty()) {
        // White glyphs, coloured per draw by the texture's colour.
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
            run.texture = SDL_CreateTextureFromSurface(m_renderer.renderer(), s);
            run.width = s->w;
            run.height = s->h;
            SDL_FreeSurface(s);
            if (run.texture) SDL_SetTextureBlendMode(run.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // A run without a font, text or surface is stored with a null texture, which DrawGlyphs skips.
    return &m_runs.emplace(std::move(key), run).first->second;
}

RunMetrics SdlText::Measure(const RichRun& run, float ppu, const std::string& labelMaterial) {
    const float size = run.style.size;
    // A sprite is a square as wide as the font size: at size 20 it rises 16 above the baseline and
    // falls 4 below it.
    if (run.IsSprite()) return {size, size * kSpriteAscent, size * (1 - kSpriteAscent)};
    const FontStyle& style = FontStyle::Find(run.style.material.empty() ? labelMaterial : run.style.material);
    // Size 20 at 1.5 pixels per unit gives a 30 pixel font. DrawGlyphs must use the same rounding
    // and limits, or the glyphs would not fit the widths measured here.
    const int px = std::clamp(static_cast<int>(std::lround(size * ppu)), 4, 512);
    // Measured without outline, so an outline does not push neighbouring runs apart.
    TTF_Font* font = Font(px, run.style.bold || style.bold, 0);
    if (!font) return {0, size * 0.8f, size * 0.2f};
    int w = 0, h = 0;
    if (!run.text.empty()) TTF_SizeUTF8(font, run.text.c_str(), &w, &h);
    // An empty run has width 0 but keeps the font's height. SDL_ttf gives the descent as a
    // negative number, hence the sign change.
    return {static_cast<float>(w) / ppu, static_cast<float>(TTF_FontAscent(font)) / ppu,
            static_cast<float>(-TTF_FontDescent(font)) / ppu};
}

// Runs the real Draw, so fonts, run textures and layouts are cached here as they would be when
// drawing.
SDL_FRect SdlText::Bounds(const RenderText& text) {
    m_measuring = true;
    // The box starts inside out, so the first corner sets all four sides. If it is still inside
    // out after Draw, no quad was recorded.
    m_x0 = m_y0 = 1e30f;
    m_x1 = m_y1 = -1e30f;
    Draw(text);
    m_measuring = false;
    if (m_x1 < m_x0 || m_y1 < m_y0) return {0, 0, 0, 0};
    return {m_x0, m_y0, m_x1 - m_x0, m_y1 - m_y0};
}

void SdlText::Quad(const RenderText& t, const TextureRegion& region, const std::vector<RenderVertex>& corners) {
    if (m_measuring) {
        for (const RenderVertex& v : corners) {
            m_x0 = std::min(m_x0, v.position.x), m_x1 = std::max(m_x1, v.position.x);
            m_y0 = std::min(m_y0, v.position.y), m_y1 = std::max(m_y1, v.position.y);
        }
        return;
    }
    if (!t.masked) {
        // The corners go round the quad, so these indices make two triangles that share the
        // diagonal from 0 to 2.
        m_renderer.DrawTriangles(&region, corners, {0, 1, 2, 2, 3, 0});
        return;
    }
    std::vector<Polygon> pieces;
    // Cutting a hole can leave several pieces, while clipping to the inside leaves a single
    // polygon.
    if (t.maskInverted) pieces = ClipOutside(corners, t.mask);
    else pieces.push_back(ClipInside(corners, t.mask));
    for (const Polygon& piece : pieces) {
        // Fewer than three corners means that nothing is left of the quad.
        if (piece.size() < 3) continue;
        std::vector<int> indices;
        // A fan from corner 0, which relies on convex pieces: five corners give 0 1 2, 0 2 3 and 0
        // 3 4.
        for (size_t k = 1; k + 1 < piece.size(); ++k)
            for (size_t i : {size_t{0}, k, k + 1}) indices.push_back(static_cast<int>(i));
        m_renderer.DrawTriangles(&region, piece, indices);
    }
}

// One text's glyphs with its style: the shadow, the outline, then the face.
// `topLeft` is the text's top left corner in the label's space (y up), turned
// by `rotation` degrees about `pivot`.
void SdlText::DrawGlyphs(const RenderText& t, const std::string& text, const RichRun& run,
                         const std::string& labelMaterial, Vector2 topLeft, float rotation, Vector2 pivot) {
    const float ppu = t.pixelsPerUnit > 0 ? t.pixelsPerUnit : 1;
    const FontStyle& style = FontStyle::Find(run.style.material.empty() ? labelMaterial : run.style.material);
    const int px = std::clamp(static_cast<int>(std::lround(run.style.size * ppu)), 4, 512);
    const bool bold = run.style.bold || style.bold;
    const float alpha = t.label ? t.label->color().a : 1;
    const float c = std::cos(rotation * kDeg2Rad), s = std::sin(rotation * kDeg2Rad);
    // Turns the point about the pivot in label space, then maps it to the screen with the label's
    // origin and axes. At rotation 0 the pivot cancels out.
    auto toScreen = [&](Vector2 local) {
        const Vector2 d = local - pivot;
        const Vector2 r{pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
        return t.origin + t.axisX * r.x + t.axisY * r.y;
    };
    auto quad = [&](const RunTexture* tex, Vector2 corner, Color color) {
        if (!tex || !tex->texture) return;
        const float w = static_cast<float>(tex->width) / ppu, h = static_cast<float>(tex->height) / ppu;
        const std::vector<RenderVertex> v = {{toScreen(corner), color, {0, 0}},
                                             {toScreen({corner.x + w, corner.y}), color, {1, 0}},
                                             {toScreen({corner.x + w, corner.y - h}), color, {1, 1}},
                                             {toScreen({corner.x, corner.y - h}), color, {0, 1}}};
        Quad(t, {tex->texture, {0, 0, tex->width, tex->height}, tex->width, tex->height}, v);
    };
    Color face = style.face.value_or(run.style.color);
    // A style's own face colour replaces the run's colour, but the run's alpha still counts.
    // Without one, that alpha is already in `face`, and multiplying again would square it.
    face.a *= alpha * (style.face ? run.style.color.a : 1);
    const RunTexture* glyphs = Run(text, px, bold, 0);
    if (style.shadowOffset > 0) {
        Color shadow = style.shadow;
        // Shadow and outline take on the face's alpha, so the whole text fades together.
        shadow.a *= face.a;
        // The offset is a fraction of the font size: 0.05 at size 40 moves the shadow 2 units
        // right and down.
        const float d = style.shadowOffset * run.style.size;
        quad(glyphs, {topLeft.x + d, topLeft.y - d}, shadow);
    }
    if (style.outlineWidth > 0) {
        // At least one pixel: a width of 0.04 at 10 pixels would round to 0 and the outline would
        // vanish.
        const int outline = std::max(1, static_cast<int>(std::lround(style.outlineWidth * static_cast<float>(px))));
        Color color = style.outline;
        color.a *= face.a;
        const float o = static_cast<float>(outline) / ppu;
        // The outlined texture has a margin of `outline` pixels on each side, so it starts that
        // much further up and left to keep its glyphs under the face.
        quad(Run(text, px, bold, outline), {topLeft.x - o, topLeft.y + o}, color);
    }
    quad(glyphs, topLeft, face);
}

void SdlText::Draw(const RenderText& t) {
    const Label* label = t.label;
    if (!label || m_regularFile.empty()) return;
    const RectTransform* rt = label->rectTransform();
    if (!rt) return;
    const float ppu = t.pixelsPerUnit > 0 ? t.pixelsPerUnit : 1;
    const std::vector<RichLine>& lines = label->Lines();
    const std::string& material = label->material();
    const Rect rect = rt->rect();
    // The key gathers what the layout depends on. The arc is left out because it is applied to the
    // placed runs below, after layout.
    std::string key = label->text();
    for (float v : {label->DrawnFontSize(), rect.x, rect.y, rect.width, rect.height, ppu})
        key += '\x1f' + std::to_string(v);
    key += '\x1f' + material + '\x1f' + std::to_string(static_cast<int>(label->alignment)) +
           std::to_string(static_cast<int>(label->verticalAlignment)) + (label->wordWrap ? "w" : "-") +
           (label->richText ? "r" : "-");
    auto cached = m_layouts.find(label);
    if (cached == m_layouts.end() || cached->second.first != key) {
        // Clearing invalidates `cached`, which is set again by the insertion below.
        if (m_layouts.size() >= kMaxCachedRuns) m_layouts.clear();
        TextLayoutResult fresh = LayoutText(
            lines, rect, label->alignment, label->verticalAlignment,
            [&](const RichRun& run) { return Measure(run, ppu, material); }, label->wordWrap);
        cached = m_layouts.insert_or_assign(label, std::make_pair(std::move(key), std::move(fresh))).first;
    }
    const TextLayoutResult& layout = cached->second.second;
    const float arc = label->arcDegrees;
    for (const PlacedRun& placed : layout.runs) {
        // `sourceLine` counts the label's own lines, `line` those of the layout; word wrap can
        // make the two differ.
        const RichRun& run = lines[placed.sourceLine].runs[placed.run];
        const float lineCentre = layout.lineCentres[placed.line], lineWidth = layout.lineWidths[placed.line];
        if (run.IsSprite()) {
            const Sprite* sprite = m_renderer.system().FindInlineSprite(run, label->spriteSet);
            const SdlRenderer::Picture* pic = sprite ? m_renderer.GetPicture(sprite->image) : nullptr;
            // A sprite without a picture is skipped, but its space in the line stays.
            if (!pic) continue;
            const float size = run.style.size;
            // The last argument is the distance of the sprite's middle from the line's centre: x
            // 120 and size 20 in a line centred at 100 give 30.
            const ArcPoint at =
                PlaceOnArc(lineCentre, placed.baseline, lineWidth, arc, placed.x + size / 2 - lineCentre);
            const float cs = std::cos(at.rotation * kDeg2Rad), sn = std::sin(at.rotation * kDeg2Rad);
            auto corner = [&](float dx, float dy) {
                const Vector2 l{at.position.x + dx * cs - dy * sn, at.position.y + dx * sn + dy * cs};
                return t.origin + t.axisX * l.x + t.axisY * l.y;
            };
            const float top = size * kSpriteAscent, bottom = -size * (1 - kSpriteAscent);
            // White keeps the picture's own colours; the label adds just its alpha.
            const Color tint{1, 1, 1, label->color().a};
            const std::vector<RenderVertex> v = {{corner(-size / 2, top), tint, {0, 0}},
                                                 {corner(size / 2, top), tint, {1, 0}},
                                                 {corner(size / 2, bottom), tint, {1, 1}},
                                                 {corner(-size / 2, bottom), tint, {0, 1}}};
            Quad(t, pic->region, v);
            continue;
        }
        if (placed.text.empty()) continue;
        const float ascent = placed.metrics.ascent;
        if (std::abs(arc) < 1e-3f) {
            // With y up, the top of the text is the baseline plus the ascent.
            DrawGlyphs(t, placed.text, run, material, {placed.x, placed.baseline + ascent}, 0, {0, 0});
            continue;
        }
        // Curved: glyph by glyph, each turned to the arc where its middle falls.
        float x = placed.x;
        for (const std::string& ch : Characters(placed.text)) {
            RichRun glyph = run;
            glyph.text = ch;
            // Measured one by one, so the advance has no kerning between neighbouring characters.
            const float w = Measure(glyph, ppu, material).width;
            const ArcPoint at = PlaceOnArc(lineCentre, placed.baseline, lineWidth, arc, x + w / 2 - lineCentre);
            // The corner is given as if unturned, and DrawGlyphs turns it about the glyph's middle
            // on the baseline.
            DrawGlyphs(t, ch, run, material, {at.position.x - w / 2, at.position.y + ascent}, at.rotation, at.position);
            x += w;
        }
    }
}

}  // namespace engine
