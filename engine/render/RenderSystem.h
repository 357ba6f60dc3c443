// Gathers what a frame shows into a RenderList and hands it to the drawing
// backend (RenderTarget). One path for the window and for screenshots.
//
// Order: cameras by depth (lower first), each clearing its viewport; the main
// camera draws the scene's sprite renderers and the UI canvases merged by
// sorting order (a canvas after the sprites of its own order, so a canvas of
// order -10 holds the background behind the field and one of order 0 or more
// sits over it); inside a canvas, hierarchy order, except that the part of a
// canvas under a SortingOverride draws at that component's order. UI masks are applied here,
// by cutting triangles: a graphic under masks keeps what lies inside all of
// them, an inverted one (stencil NotEqual) what lies outside.
//
//   auto& render = engine.AddSystem<engine::RenderSystem>();
//   render.spriteLookup = [](const std::string& key) { ... };  // keys to sprites
//   render.SetTarget(&sdlRenderer);  // draws every frame; without a target nothing is built
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/render/RenderList.h"
#include "engine/resources/Material.h"
#include "engine/resources/Sprite.h"
#include "engine/resources/SpriteSet.h"
#include "engine/ui/RichText.h"

namespace engine {

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual void Draw(const RenderList& list) = 0;
};

class RenderSystem : public System {
public:
    // Sprite and material by key. Unset (or answering none): the resource store's
    // sprite or material asset of that name, loaded once.
    std::function<const Sprite*(const std::string&)> spriteLookup;
    std::function<const Material*(const std::string&)> materialLookup;

    void SetTarget(RenderTarget* target) { m_target = target; }
    void OnRender() override;
    void OnShutdown() override { m_target = nullptr; }

    // The frame as it stands, for a screen of that size.
    RenderList BuildFrame(int screenWidth, int screenHeight);

    const Sprite* FindSprite(const std::string& key);
    const Material* FindMaterial(const std::string& key);
    // The sprite an inline sprite of a label's text shows: by name, else by
    // index in the tag's sprite set, else the label's (`labelSet`), else the
    // default set (SpriteSet.h). None for an index beyond the set.
    const Sprite* FindInlineSprite(const RichRun& run, const std::string& labelSet);

private:
    RenderTarget* m_target = nullptr;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> m_storeSprites;
    std::map<std::string, std::shared_ptr<const Material>, std::less<>> m_storeMaterials;
    std::map<std::string, std::shared_ptr<const SpriteSet>, std::less<>> m_storeSpriteSets;
};

}  // namespace engine
