/*
 * Renders one frame off screen into a memory surface and saves that surface as a PNG. A failed
 * surface, renderer or save fills the optional error and returns false, and whatever was created
 * is released first.
 */
#include "app/desktop/Snapshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/backends/sdl/SdlRenderer.h"

bool WriteSnapshot(engine::RenderSystem& render, engine::ResourceStore& store, int width, int height,
                   const std::filesystem::path& out, std::string* error) {
    // No alpha channel: a screenshot is opaque, as the window is.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        if (error)
            *error = std::string("cannot make a picture of ") + std::to_string(width) + "x" + std::to_string(height) +
                     ": " + SDL_GetError();
        return false;
    }
    bool ok = false;
    if (SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface)) {
        {
            // This scope ends the SdlRenderer before the SDL renderer it was built on is
            // destroyed.
            engine::SdlRenderer sdl(renderer, store, render);
            sdl.Draw(render.BuildFrame(width, height));
            // SDL may batch drawing; presenting flushes it into the surface before the save reads
            // it.
            SDL_RenderPresent(renderer);
        }
        SDL_DestroyRenderer(renderer);
        if (IMG_SavePNG(surface, out.string().c_str()) == 0) ok = true;
        else if (error) *error = out.string() + ": cannot be written: " + IMG_GetError();
    } else if (error) {
        *error = std::string("no software renderer: ") + SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return ok;
}
