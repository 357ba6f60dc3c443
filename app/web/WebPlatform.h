// The page's backend: the headless platform (every frame's input is what was
// queued for it, so the automation protocol drives the page as it drives
// `sim`) with an SDL window on the page's canvas. The canvas fills the page
// (SDL sizes it to the viewport, in device pixels on high-density screens);
// the game's screen is its largest 9:16 area, centred, with black bars.
// PumpEvents turns the browser's input, as SDL reports it, into queued input
// for the next frame: the left button and touch (one touch is one tap) are the
// primary pointer. The page's keys come through PressKey (Enter and Space
// press the focused button, else tap; the arrows and Tab move the focus) and
// QueueBackKey (Escape, the browser's back gesture), as the desktop's do.
#pragma once
#include <string>

#include <SDL.h>

#include "engine/backends/headless/HeadlessPlatform.h"

namespace web {

class WebPlatform : public engine::HeadlessPlatform {
public:
    WebPlatform() = default;
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Starts SDL's video on the page's canvas. False with `error` when it cannot.
    bool Open(std::string* error);
    // Reads the browser's input since the last call into the next frame's input,
    // and follows the canvas's size.
    void PumpEvents();
    // A key of the page for the next frame (the page's numbers, web/page/page.js).
    enum Key { kSubmit = 1, kUp, kDown, kLeft, kRight, kNext, kPrevious };
    void PressKey(int key);
    bool OpenURL(const std::string& url) override;
    std::string OperatingSystem() const override { return "Web"; }
    std::string DeviceModel() const override { return "Browser"; }

    SDL_Renderer* renderer() const { return m_renderer; }
    // Where the game's screen lies on the canvas, in its pixels.
    SDL_Rect ScreenArea() const { return m_area; }
    // Whether any input came since the page loaded (sound may start from then on).
    bool HadInput() const { return m_hadInput; }

private:
    void UpdateArea();
    engine::Vector2 ToScreen(int windowX, int windowY) const;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Rect m_area{0, 0, 540, 960};
    bool m_held = false;
    bool m_hadInput = false;
};

}  // namespace web
