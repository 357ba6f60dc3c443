// The desktop backend: an SDL window with an SDL_Renderer. The game's screen
// is the largest area of the window's aspect ratio (9:16 unless told)
// centred in it; the rest shows black bars. Every frame is 1/60 s of game
// time (engine/time/FrameClock.h), 60 a second whatever the display's rate. Input: the left mouse button (and
// touch, which SDL turns into the mouse) is the primary pointer; Enter and
// Space confirm (the UI's focus, else a tap at the centre: Space fires in
// play), the arrows and Tab / Shift+Tab move the focus, Escape and Backspace
// are the back key; F11 toggles full screen. Gamepads (SDL's game-controller
// API, plugged in at any time): A confirms, B and Start are the back key, the
// d-pad and the left stick move the focus. While the window has lost focus the game stands still
// (no frame time passes), as a phone app does in the background. Closing the
// window, SIGTERM and SIGINT ask the application to quit.
#pragma once
#include <map>
#include <string>

#include <SDL.h>

#include "engine/platform/Platform.h"
#include "engine/time/FrameClock.h"

namespace engine {

class SdlPlatform : public Platform {
public:
    struct Options {
        std::string title = "Quorvane";
        // The window's size; 0 x 0: one that fits the screen (FirstWindowSize).
        int width = 0, height = 0;
        float aspect = 9.f / 16.f;  // width over height of the game's screen
        bool vsync = true;
        bool fullscreen = false;  // the desktop's full screen (the window keeps its size for later)
        // Where the window goes (desktop pixels); SDL_WINDOWPOS_CENTERED centres it.
        // A place on no connected screen (a monitor since unplugged) is centred too.
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        // Frames of exactly 1/60 s, run as fast as they come (tests drive the window's input so).
        bool fixedStep = false;
        // A PNG for the window's icon ("" none; one that cannot be read leaves SDL's own).
        std::string iconFile;
    };
    // The window's place and size outside full screen (desktop pixels, as SDL measures windows).
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
    };
    SdlPlatform() = default;
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL's video and opens the window. False with `error` when there is no display.
    bool Open(const Options& options, std::string* error);

    int ScreenWidth() const override { return m_area.w; }
    int ScreenHeight() const override { return m_area.h; }
    float BeginFrame(Input::FrameInput& input) override;
    void Present() override;
    bool QuitRequested() const override;
    void RequestQuit() override { m_quit = true; }
    bool OpenURL(const std::string& url) override;

    SDL_Window* window() const { return m_window; }
    SDL_Renderer* renderer() const { return m_renderer; }
    // Where the game's screen lies in the renderer's output, in its pixels.
    SDL_Rect ScreenArea() const { return m_area; }
    bool HasVsync() const { return m_vsync; }
    bool Focused() const { return m_focused; }
    void ToggleFullscreen();
    bool IsFullscreen() const;
    void SetFullscreen(bool on);
    // The window's last place and size while it was neither full screen nor
    // maximised; where none was seen, the window's place and size now.
    Place NormalPlace() const;
    // Whether a window there would show on a connected screen (its centre on one).
    static bool OnAScreen(int x, int y, int width, int height);
    // For the log of the run: the video driver, the renderer and its output size.
    std::string Describe() const;
    // Whether a renderer of the window draws with GL that the processor runs
    // (Mesa's llvmpipe, softpipe or swrast: no GPU).
    static bool DrawsOnTheProcessor(SDL_Renderer* renderer);
    // Whether the machine has a GPU device (Linux: a DRM render node or
    // NVIDIA's device; elsewhere taken as yes).
    static bool GpuDevicePresent();

    // SIGTERM and SIGINT ask for a clean quit instead of killing the process.
    static void InstallSignalHandlers();
    // How many gamepads are open.
    size_t ControllerCount() const { return m_controllers.size(); }
    // A stick counts as pushed past this (of 32767), and as let go below the other.
    static constexpr int kStickPush = 16384, kStickRelease = 8192;

    // Whether SDL's video driver shows windows to a person (not "dummy" or "offscreen").
    static bool DisplayAvailable(std::string* why);

    // A point of the window (its own units, as SDL's mouse events give them) in the
    // game's screen pixels: the renderer's output may hold more pixels than the
    // window has units (a high-density screen), and the game's area lies in it.
    static Vector2 WindowToScreen(int windowX, int windowY, SDL_Rect window, int outputW, int outputH, SDL_Rect area);
    // The game's screen inside an output of that size for an aspect (width over height).
    static SDL_Rect FitArea(int outputWidth, int outputHeight, float aspect);
    // The size of a first window on a screen whose usable area (without panels)
    // is that big: 85 % of its height at the game's aspect, narrowed to fit its width.
    static SDL_Point FirstWindowSize(int usableWidth, int usableHeight, float aspect);
    static constexpr float kFirstWindowHeightShare = 0.85f;

private:
    static double Seconds();  // a steady clock
    void UpdateArea();
    void NoteNormalPlace();
    Vector2 ToScreen(int windowX, int windowY) const;
    void HandleEvent(const SDL_Event& e, Input::FrameInput& input);
    void OpenController(int deviceIndex);
    void CloseController(int instanceId);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Rect m_area{0, 0, 540, 960};
    Place m_normal;
    float m_aspect = 9.f / 16.f;
    bool m_vsync = false;
    bool m_focused = true;
    bool m_quit = false;
    bool m_held = false;
    bool m_videoStarted = false;
    bool m_controllersStarted = false;
    bool m_fixedStep = false;
    std::map<SDL_JoystickID, SDL_GameController*> m_controllers;
    int m_stickX = 0, m_stickY = 0;  // -1, 0, 1: where each axis of the left stick is pushed
    FrameClock m_clock;
};

}  // namespace engine
