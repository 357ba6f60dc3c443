// Text through SDL_ttf: a label's rich-text lines laid out (engine/text),
// each run drawn as a texture of its glyphs in the run's colour, with the
// outline and shadow of its font style; inline sprites; curved lines glyph by
// glyph along their arc. Fonts are found at run time (FindFontFile); rendered
// runs are cached by text, size and style.
#pragma once
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/backends/sdl/SdlPictures.h"
#include "engine/render/RenderList.h"
#include "engine/text/TextLayout.h"

namespace engine {

class SdlRenderer;
class Label;

class SdlText {
public:
    explicit SdlText(SdlRenderer& renderer);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    void Draw(const RenderText& text);
    // Where the label's drawing falls (screen pixels, before the screen area's
    // offset): the corners of every quad Draw would draw, masks left aside;
    // empty (w or h 0) when it draws nothing. Nothing is drawn.
    SDL_FRect Bounds(const RenderText& text);
    bool HasFont() const { return !m_regularFile.empty(); }

    // A TrueType font with Hangul and Latin glyphs: $QV_FONT, the fonts under
    // assets/Fonts, or the Nanum fonts of Debian's fonts-nanum; "" when none is found.
    static std::string FindFontFile(bool bold);

    size_t CachedRuns() const { return m_runs.size(); }

private:
    struct RunTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    TTF_Font* Font(int pixels, bool bold, int outline);
    const RunTexture* Run(const std::string& text, int pixels, bool bold, int outline);
    RunMetrics Measure(const RichRun& run, float pixelsPerUnit, const std::string& labelMaterial);
    // A textured quad (four screen corners), cut by the label's masks.
    void Quad(const RenderText& t, const TextureRegion& region, const std::vector<RenderVertex>& corners);
    void DrawGlyphs(const RenderText& t, const std::string& text, const RichRun& run, const std::string& labelMaterial,
                    Vector2 topLeft, float rotation, Vector2 pivot);

    SdlRenderer& m_renderer;
    std::string m_regularFile, m_boldFile;
    std::map<std::tuple<int, bool, int>, TTF_Font*> m_fonts;
    std::map<std::string, RunTexture> m_runs;
    // The last layout of each label and what it was made from: laid out again only when that changes.
    std::map<const Label*, std::pair<std::string, TextLayoutResult>> m_layouts;
    bool m_reported = false;
    bool m_ttfStarted = false;
    bool m_measuring = false;  // Bounds: quads grow m_bounds instead of being drawn
    float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
};

}  // namespace engine
