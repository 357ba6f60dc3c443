// Drawing the game: adds the render system to a started game, finding
// sprites and materials through the game's resource catalogue (by key) and
// else in the resource store (by asset name).
#pragma once
#include "engine/render/RenderSystem.h"
#include "game/root/GameApp.h"

engine::RenderSystem& AddGameRendering(quorvane::GameApp& app);
