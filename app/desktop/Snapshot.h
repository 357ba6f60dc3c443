// Draws the current frame of a game with SDL's software renderer on a surface
// and writes it as a PNG: what the window would show at that screen size.
#pragma once
#include <filesystem>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/resources/ResourceStore.h"

// False with `error` naming the file when the picture cannot be made or written.
bool WriteSnapshot(engine::RenderSystem& render, engine::ResourceStore& store, int width, int height,
                   const std::filesystem::path& out, std::string* error);
