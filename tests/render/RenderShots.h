// Drawing suites: a scene drawn with the SDL backend's software renderer into
// a picture, pixels read back, and comparison with committed reference PNGs
// under tests/fixtures/shots (QV_UPDATE_SHOTS=1 writes them instead; see
// scripts/update-shots).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <fstream>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/resources/ResourceStore.h"

namespace render_test {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Pixel At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    bool Save(const std::filesystem::path& file) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_RGBA32);
        const bool ok = s && IMG_SavePNG(s, file.string().c_str()) == 0;
        if (s) SDL_FreeSurface(s);
        return ok;
    }
    static bool Load(const std::filesystem::path& file, Picture& out) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return false;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!s) return false;
        out.width = s->w;
        out.height = s->h;
        out.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w) * 4,
                        static_cast<const uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(s->w) * 4);
        SDL_FreeSurface(s);
        return true;
    }
};

// The frame the render system builds now, drawn by the SDL backend in software
// on an opaque surface (as the window and `quorvane shot` draw it).
inline Picture Draw(engine::RenderSystem& render, engine::ResourceStore& store, int width, int height) {
    Picture p;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) return p;
    if (SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface)) {
        {
            engine::SdlRenderer sdl(renderer, store, render);
            sdl.Draw(render.BuildFrame(width, height));
            SDL_RenderPresent(renderer);
        }
        SDL_DestroyRenderer(renderer);
    }
    if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
        p.width = rgba->w;
        p.height = rgba->h;
        p.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(p.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
        SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(surface);
    return p;
}

// `quorvane shot` of the game after the requests of `script` (one per line),
// 270 x 480 unless `options` give a --size, with the further options (such as
// {"--lang", "ko"}); an empty picture when the shot failed.
inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
inline Picture GameShot(const std::filesystem::path& dir, const std::string& script,
                        const std::vector<std::string>& options = {"--lang", "en"}) {
    const std::filesystem::path scriptFile = dir / "script.jsonl";
    std::ofstream(scriptFile) << script;
    const std::filesystem::path out = dir / "shot.png";
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + ShellQuote(QV_BINARY) + " shot --out " +
                      ShellQuote(out.string()) + " --script " + ShellQuote(scriptFile.string()) + " --seconds 0";
    bool sized = false;
    for (const std::string& o : options) {
        cmd += " " + ShellQuote(o);
        sized = sized || o == "--size";
    }
    if (!sized) cmd += " --size 270x480";
    cmd += " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    Picture picture;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return picture;
    Picture::Load(out, picture);
    return picture;
}

inline std::filesystem::path ShotsFolder() { return std::filesystem::path(QV_TEST_FIXTURES) / "shots"; }
inline bool UpdatingShots() {
    const char* v = std::getenv("QV_UPDATE_SHOTS");
    return v && *v && std::string(v) != "0";
}

// How far two pictures are apart: the mean difference of a channel (0..255)
// and the share of pixels where some channel differs by more than 48.
struct Difference {
    double meanChannel = 0;
    double farPixels = 0;
};
inline Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return {255, 1};
    double sum = 0;
    size_t far = 0;
    const size_t n = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            const int diff = std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        if (worst > 48) ++far;
    }
    d.meanChannel = n ? sum / static_cast<double>(n * 4) : 0;
    d.farPixels = n ? static_cast<double>(far) / static_cast<double>(n) : 0;
    return d;
}

// Compares with tests/fixtures/shots/<name>.png within a tolerance that lets
// glyph edges differ a little but not a missing sprite or a wrong colour.
inline void ExpectMatchesReference(const Picture& actual, const std::string& name) {
    const auto reference = ShotsFolder() / (name + ".png");
    if (UpdatingShots()) {
        ASSERT_TRUE(actual.Save(reference)) << "cannot write " << reference;
        return;
    }
    Picture expected;
    ASSERT_TRUE(Picture::Load(reference, expected)) << reference << " is missing; scripts/update-shots makes it";
    const Difference d = Compare(actual, expected);
    if (d.meanChannel > 1.5 || d.farPixels > 0.005) {
        const auto saved = std::filesystem::temp_directory_path() / ("quorvane-shot-" + name + ".png");
        actual.Save(saved);
        ADD_FAILURE() << name << " differs from its reference " << reference << ": mean channel difference "
                      << d.meanChannel << ", " << d.farPixels * 100 << "% of pixels far off; this picture is " << saved
                      << ". If the change is intended, run scripts/update-shots.";
    }
}

}  // namespace render_test
