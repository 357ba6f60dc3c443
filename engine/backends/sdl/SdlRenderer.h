// Draws a RenderList with an SDL_Renderer: on the window's renderer for play,
// or on SDL's software renderer over a surface for screenshots, so both give
// the same picture. Pictures come from SdlPictures (decoded when first drawn,
// packed into atlas pages; the grey and white looks made only for the pictures
// that use them); materials are those textures with blend modes and vertex
// colours, never per-pixel work of our own per frame.
//
// Triangles are gathered into batches: consecutive draws from the same texture
// with the same blend mode and clipping go to SDL in one SDL_RenderGeometry
// call, so a frame of many sprites from one atlas page is a few calls. The
// opaque background is composed into textures of the screen's size (the tinted
// picture; its scrolling layer over it, again only when a tile moves by a whole
// pixel) and copied each frame; what it hides is not drawn. On SDL's software
// renderer, whose output keeps its pixels, a frame redraws only the rectangles
// where it differs from the last one (LastDamage).
// Text goes through SDL_ttf (SdlText), glyph runs cached as textures.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/backends/sdl/SdlPictures.h"
#include "engine/render/RenderSystem.h"

namespace engine {

class ResourceStore;
class SdlText;

class SdlRenderer : public RenderTarget {
public:
    // `renderer` is borrowed; `system` answers sprites for inline text sprites.
    SdlRenderer(SDL_Renderer* renderer, ResourceStore& store, RenderSystem& system);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Where on the renderer's output the game's screen lies (letterboxing in a
    // window); the rest is cleared black. Default: the whole output at (0, 0).
    void SetScreenArea(SDL_Rect area) {
        m_area = area;
        m_hasArea = true;
    }

    void Draw(const RenderList& list) override;

    using Picture = SdlPictures::Picture;
    // The colours of a PNG of the store, made on first use; nullptr when it cannot be read (reported once).
    const Picture* GetPicture(const std::string& image) { return m_pictures.Get(image); }
    SdlPictures& pictures() { return m_pictures; }

    SDL_Renderer* renderer() const { return m_renderer; }
    SdlText& text() { return *m_text; }
    RenderSystem& system() { return m_system; }
    bool IsSoftware() const { return m_software; }

    // Draws triangles of screen points (the screen area's offset applied here)
    // whose texture coordinates run 0..1 across `region` (nullptr: plain
    // colour), the vertex colours times `tint`. Batched: drawn at the latest
    // by the end of the frame, in order with everything else drawn.
    void DrawTriangles(const TextureRegion* region, const std::vector<RenderVertex>& vertices,
                       const std::vector<int>& indices, Color tint = Color::White(),
                       SDL_BlendMode blend = SDL_BLENDMODE_BLEND);

    // What the last frame handed to SDL.
    struct FrameStats {
        int geometryCalls = 0;  // SDL_RenderGeometry
        int copies = 0;         // SDL_RenderCopy (the software background and its layer)
        int triangles = 0;
    };
    const FrameStats& LastFrame() const { return m_last; }

    // Where the last frame drew (output pixels): all of it, or only these
    // rectangles (none: it was the same as the frame before). On SDL's software
    // renderer, whose output keeps its pixels from one frame to the next, a
    // frame redraws only the rectangles where its commands differ from the last
    // frame's; elsewhere every frame is drawn whole.
    struct Damage {
        bool whole = true;
        std::vector<SDL_Rect> rects;
    };
    const Damage& LastDamage() const { return m_damage; }

private:
    struct Batch {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Rect clip{0, 0, 0, 0};
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    static void Prepare(std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                        std::vector<int>& outIndices);
    void Flush();
    // Later draws are clipped to this rectangle of the output.
    void SetClip(const SDL_Rect& clip);
    void ApplyClip();
    void DrawCommands(const RenderList& list, size_t first, const SDL_Rect* only);
    // A command as drawn: what it draws (a hash of everything that shapes its
    // pixels) and where (output pixels).
    struct Drawn {
        uint64_t key = 0;
        SDL_Rect bounds{0, 0, 0, 0};
    };
    uint64_t KeyOf(const RenderCommand& cmd);
    SDL_Rect BoundsOf(const RenderCommand& cmd);
    bool FindDamage(std::vector<SDL_Rect>& rects) const;
    static void TilesOf(const RenderBatch& batch, std::vector<SDL_FRect>& tiles);
    void DrawBatch(const RenderCommand& cmd);
    // The background's scrolling layer in one frame: its tiles (screen pixels, no offset) and bounds.
    struct Layer {
        const Picture* sub = nullptr;
        std::vector<SDL_FRect> tiles;
        SDL_Rect bounds{0, 0, 0, 0};
        bool wholeTiles = false;  // tiles of a whole number of pixels: the software renderer scales the tile once
        int tileW = 0, tileH = 0;
    };
    bool LayerOf(const RenderBatch& batch, Layer& layer);
    void DrawLayer(const RenderBatch& batch, const Layer& layer, SDL_FPoint offset);
    void DrawBackground(const RenderBatch& batch, const Picture* picture);
    // Whether the background batch is composed into textures: an opaque picture over the whole screen area.
    bool Composable(const RenderBatch& batch, const Picture* picture) const;
    bool DrawComposedBackground(const RenderBatch& batch, const Picture* picture, const Layer* layer);
    SDL_Texture* ScaledTile(const Picture& sub, int w, int h);

    SDL_Renderer* m_renderer;
    RenderSystem& m_system;
    SdlPictures m_pictures;
    std::unique_ptr<SdlText> m_text;
    bool m_software = false;
    SDL_Rect m_area{0, 0, 0, 0};
    bool m_hasArea = false;
    SDL_FPoint m_offset{0, 0};  // added to every point drawn
    Batch m_batch;
    std::vector<SDL_Vertex> m_scratch;
    std::vector<int> m_scratchIndices;
    FrameStats m_frame, m_last;
    // Redrawing only what changed: the last frame's commands and this one's, the
    // rectangle being redrawn.
    bool m_partial = false, m_drawnValid = false;
    std::vector<Drawn> m_drawn, m_drawing;
    SDL_Rect m_drawnArea{0, 0, 0, 0};
    int m_drawnOutW = 0, m_drawnOutH = 0;
    bool m_limited = false;
    SDL_Rect m_limit{0, 0, 0, 0};
    Damage m_damage;

    // The composed background (renderers that draw into textures): the tinted
    // picture and what it was made from, and the picture with its layer added.
    bool m_targets = false;
    SDL_Texture* m_composed = nullptr;
    SDL_Texture* m_layered = nullptr;
    int m_composedW = 0, m_composedH = 0;
    std::string m_composedImage;
    std::vector<RenderVertex> m_composedVertices;
    std::vector<int> m_composedIndices;
    Color m_composedTint;
    uint64_t m_composedGeneration = 0, m_layeredGeneration = 0;
    bool m_layeredValid = false;
    std::vector<SDL_FRect> m_layeredTiles;
    SDL_Texture* m_layeredSource = nullptr;
    SDL_Rect m_layeredSourceRect{0, 0, 0, 0};
    SDL_Color m_layeredTint{0, 0, 0, 0};
    // The scrolling layer's tile at its size on the screen (software renderer).
    SDL_Texture* m_tile = nullptr;
    SDL_Texture* m_tileSource = nullptr;  // the region it was scaled from
    SDL_Rect m_tileSourceRect{0, 0, 0, 0};
    int m_tileW = 0, m_tileH = 0;
};

}  // namespace engine
