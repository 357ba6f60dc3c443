// Draws a RenderList with an SDL_Renderer: on the window's renderer for play,
// or on SDL's software renderer over a surface for screenshots, so both give
// the same picture. Every picture becomes three textures once, the first time
// it is drawn (or at Preload): its colours, a grey copy and a white silhouette;
// materials are those textures with blend modes, never per-pixel work per frame.
// Text goes through SDL_ttf (SdlText), glyph runs cached as textures.
#pragma once
#include <map>
#include <memory>
#include <string>

#include <SDL.h>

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
    void SetScreenArea(SDL_Rect area) { m_area = area; m_hasArea = true; }

    void Draw(const RenderList& list) override;

    // Prepares the textures of every PNG of the store ahead of play.
    void Preload();

    struct Picture {
        SDL_Texture* color = nullptr;
        SDL_Texture* grey = nullptr;
        SDL_Texture* white = nullptr;
        int width = 0, height = 0;
    };
    // The textures of a PNG of the store, made on first use; nullptr when it cannot be read (reported once).
    const Picture* GetPicture(const std::string& image);

    SDL_Renderer* renderer() const { return m_renderer; }
    SdlText& text() { return *m_text; }
    RenderSystem& system() { return m_system; }
    // The screen area's offset applied to every point drawn.
    SDL_FPoint Offset() const { return {static_cast<float>(m_area.x), static_cast<float>(m_area.y)}; }

    // Draws triangles of screen points (offset applied here).
    void DrawTriangles(SDL_Texture* texture, const std::vector<RenderVertex>& vertices, const std::vector<int>& indices,
                       Color tint = Color::White(), SDL_BlendMode blend = SDL_BLENDMODE_BLEND);

private:
    void DrawBatch(const RenderCommand& cmd);
    void DrawScrollingLayer(const RenderBatch& batch);

    SDL_Renderer* m_renderer;
    ResourceStore& m_store;
    RenderSystem& m_system;
    std::unique_ptr<SdlText> m_text;
    std::map<std::string, Picture, std::less<>> m_pictures;
    std::map<std::string, bool, std::less<>> m_failed;
    SDL_Rect m_area{0, 0, 0, 0};
    bool m_hasArea = false;
    std::vector<SDL_Vertex> m_scratch;
    std::vector<int> m_scratchIndices;
};

}  // namespace engine
