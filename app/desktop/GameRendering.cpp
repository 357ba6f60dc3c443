/*
 * Adds the render system to the game and has it look up sprites and materials by key in the game's
 * catalogue.
 */
#include "app/desktop/GameRendering.h"

#include "game/data/ResourceManager.h"

engine::RenderSystem& AddGameRendering(quorvane::GameApp& app) {
    auto& render = app.engine().AddSystem<engine::RenderSystem>();
    render.spriteLookup = [](const std::string& key) -> const engine::Sprite* {
        // Asked for at every lookup, not captured once, so a missing catalogue just gives null.
        const quorvane::ResourceManager* catalogue = quorvane::ResourceManager::Instance();
        return catalogue ? catalogue->GetSprite(key) : nullptr;
    };
    render.materialLookup = [](const std::string& key) -> const engine::Material* {
        const quorvane::ResourceManager* catalogue = quorvane::ResourceManager::Instance();
        return catalogue ? catalogue->GetMaterial(key) : nullptr;
    };
    return render;
}
