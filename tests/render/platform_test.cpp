// The desktop backend's input and window rules, on SDL's offscreen video
// driver with events pushed as a person's mouse and keys would send them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/sdl/SdlPlatform.h"

using engine::Input;
using engine::SdlPlatform;

namespace {

class DesktopPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // no GL driver to load for an offscreen window
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SdlPlatform::Options options;
        options.width = 540;
        options.height = 1200;  // taller than 9:16: bars of 120 above and below
        options.vsync = false;
        std::string error;
        if (!platform.Open(options, &error)) GTEST_SKIP() << "no offscreen video: " << error;
        Uint32 id = SDL_GetWindowID(platform.window());
        window = id;
        Input::FrameInput drain;
        platform.BeginFrame(drain);
    }
    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window;
        e.key.keysym.sym = key;
        Push(e);
    }
    void Window(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event = what;
        Push(e);
    }
    Input::FrameInput Frame(float* seconds = nullptr) {
        Input::FrameInput in;
        const float s = platform.BeginFrame(in);
        if (seconds) *seconds = s;
        return in;
    }

    SdlPlatform platform;
    Uint32 window = 0;
};

TEST_F(DesktopPlatform, TheGameScreenIsLetterboxedAndThePointerMeasuredInIt) {
    EXPECT_EQ(platform.ScreenWidth(), 540);
    EXPECT_EQ(platform.ScreenHeight(), 960);
    EXPECT_EQ(platform.ScreenArea().y, 120);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 130);  // 10 pixels into the game's screen from its top
    Input::FrameInput in = Frame();
    EXPECT_TRUE(in.down);
    EXPECT_FALSE(in.up);
    EXPECT_FLOAT_EQ(in.position.x, 100);
    EXPECT_FLOAT_EQ(in.position.y, 950);  // origin at the lower left
    Mouse(SDL_MOUSEBUTTONUP, 100, 130);
    in = Frame();
    EXPECT_TRUE(in.up);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 130, SDL_BUTTON_RIGHT);  // only the left button is the pointer
    EXPECT_FALSE(Frame().down);
}

// Keys confirm, move the UI's focus and go back; what a confirm presses (the
// focus, else a tap at the centre) the UI decides (engine/ui/UIFocus).
TEST_F(DesktopPlatform, KeysConfirmMoveTheFocusAndGoBack) {
    using engine::Navigation;
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool submit, back;
        Navigation navigation;
    };
    const Case cases[] = {{SDLK_SPACE, 0, true, false, Navigation::None},
                          {SDLK_RETURN, 0, true, false, Navigation::None},
                          {SDLK_KP_ENTER, 0, true, false, Navigation::None},
                          {SDLK_ESCAPE, 0, false, true, Navigation::None},
                          {SDLK_BACKSPACE, 0, false, true, Navigation::None},
                          {SDLK_UP, 0, false, false, Navigation::Up},
                          {SDLK_DOWN, 0, false, false, Navigation::Down},
                          {SDLK_LEFT, 0, false, false, Navigation::Left},
                          {SDLK_RIGHT, 0, false, false, Navigation::Right},
                          {SDLK_TAB, 0, false, false, Navigation::Next},
                          {SDLK_TAB, KMOD_LSHIFT, false, false, Navigation::Previous},
                          {SDLK_a, 0, false, false, Navigation::None}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window;
        e.key.keysym.sym = c.key;
        e.key.keysym.mod = c.mod;
        Push(e);
        const Input::FrameInput in = Frame();
        EXPECT_EQ(in.submit, c.submit) << SDL_GetKeyName(c.key);
        EXPECT_EQ(in.back, c.back) << SDL_GetKeyName(c.key);
        EXPECT_EQ(in.navigation, c.navigation) << SDL_GetKeyName(c.key) << " " << c.mod;
        EXPECT_FALSE(in.down || in.up) << "a key is no pointer of its own";
    }
}

// The first window takes 85 % of the screen's usable height at 9:16, and is
// narrowed where the screen is not wide enough for that (a portrait monitor).
TEST(DesktopWindow, TheFirstWindowFitsTheScreen) {
    struct Case {
        int usableW, usableH;
        int w, h;
    };
    const Case cases[] = {
        {1920, 1050, 502, 893},                           // a 1080p desktop with a panel
        {3840, 2100, 1004, 1785},                         // the same at twice the pixels
        {1366, 728, 348, 619},    {600, 1900, 510, 907},  // narrow: the width decides
        {0, 0, 540, 960},                                 // no answer from the display: the designed size
    };
    for (const Case& c : cases) {
        const SDL_Point size = SdlPlatform::FirstWindowSize(c.usableW, c.usableH, 9.f / 16.f);
        EXPECT_EQ(size.x, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(size.y, c.h) << c.usableW << "x" << c.usableH;
    }
}

// On a high-density screen the renderer's output has more pixels than the
// window has units: the game draws in the output's pixels (sharp), and a click
// is measured in them.
TEST(DesktopWindow, APixelRatioScalesTheGamesScreenAndThePointer) {
    const SDL_Rect window{0, 0, 540, 1200};
    const SDL_Rect area = SdlPlatform::FitArea(1080, 2400, 9.f / 16.f);  // twice the pixels
    EXPECT_EQ(area.w, 1080);
    EXPECT_EQ(area.h, 1920);
    EXPECT_EQ(area.y, 240);
    const engine::Vector2 p = SdlPlatform::WindowToScreen(100, 130, window, 1080, 2400, area);
    EXPECT_FLOAT_EQ(p.x, 200);
    EXPECT_FLOAT_EQ(p.y, 1900);  // 20 output pixels below the area's top
}

TEST_F(DesktopPlatform, AwayFromFocusNoTimePassesAndClosingAsksToQuit) {
    EXPECT_FALSE(platform.QuitRequested());
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 130);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);  // closed while in the background: the wait for focus ends
    float seconds = 0;
    const Input::FrameInput in = Frame(&seconds);
    EXPECT_FALSE(platform.Focused());
    EXPECT_TRUE(platform.QuitRequested());
    EXPECT_FALSE(in.down);                   // what happened before going away is not a touch on the game
    EXPECT_NEAR(seconds, 1.0f / 60, 1e-4f);  // and the time away is not a leap of game time
}

}  // namespace
