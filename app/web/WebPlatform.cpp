#include "app/web/WebPlatform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace web {

namespace {
constexpr float kAspect = 9.f / 16.f;  // width over height of the game's screen

SDL_Rect FitArea(int outW, int outH) {
    if (outW <= 0 || outH <= 0) return {0, 0, std::max(outW, 0), std::max(outH, 0)};
    int w = outW, h = static_cast<int>(std::lround(outW / kAspect));
    if (h > outH) {
        h = outH;
        w = static_cast<int>(std::lround(outH * kAspect));
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}
}  // namespace

WebPlatform::~WebPlatform() {
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WebPlatform::Open(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    // Keys are the canvas's own, so the page's other keys (reload, the address bar) stay the browser's.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video does not start in this page");
    // Resizable: SDL keeps the canvas the size of the page; high-DPI: in device pixels.
    m_window = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) return fail("cannot open the game's canvas");
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) return fail("cannot draw on the game's canvas (no WebGL)");
    UpdateArea();
    return true;
}

void WebPlatform::UpdateArea() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    m_area = FitArea(w, h);
    SetScreenSize(std::max(m_area.w, 1), std::max(m_area.h, 1));
}

engine::Vector2 WebPlatform::ToScreen(int windowX, int windowY) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    const float x = static_cast<float>(windowX) * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1));
    const float y = static_cast<float>(windowY) * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1));
    // Screen pixels of the game: origin at the lower left of its area.
    return {x - static_cast<float>(m_area.x), static_cast<float>(m_area.y + m_area.h) - y};
}

void WebPlatform::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateArea();
                break;
            case SDL_MOUSEBUTTONDOWN:  // touch arrives as the mouse too (SDL's touch-mouse events)
                if (e.button.button != SDL_BUTTON_LEFT) break;
                m_held = m_hadInput = true;
                QueuePointerDown(ToScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !m_held) break;
                m_held = false;
                QueuePointerUp(ToScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (m_held) QueuePointerMove(ToScreen(e.motion.x, e.motion.y));
                break;
            default: break;
        }
    }
    // A canvas resized by the page (a turned phone) is followed even without an event.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    const SDL_Rect fit = FitArea(w, h);
    if (fit.w != m_area.w || fit.h != m_area.h || fit.x != m_area.x || fit.y != m_area.y) UpdateArea();
}

void WebPlatform::PressKey(int key) {
    m_hadInput = true;
    switch (key) {
        case kSubmit: QueueSubmit(); break;
        case kUp: QueueNavigation(engine::Navigation::Up); break;
        case kDown: QueueNavigation(engine::Navigation::Down); break;
        case kLeft: QueueNavigation(engine::Navigation::Left); break;
        case kRight: QueueNavigation(engine::Navigation::Right); break;
        case kNext: QueueNavigation(engine::Navigation::Next); break;
        case kPrevious: QueueNavigation(engine::Navigation::Previous); break;
        default: break;
    }
}

bool WebPlatform::OpenURL(const std::string& url) {
    // A new tab, so the game's page stays; only web addresses (the caller checked).
    // clang-format off
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    // clang-format on
    return true;
}

}  // namespace web
