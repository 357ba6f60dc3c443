// The game with a gamepad alone, through the desktop backend and SDL's
// game-controller API, on a virtual gamepad plugged in while the game runs
// (SDL's virtual joystick) in a window of SDL's offscreen video driver: A
// presses START and fires, the d-pad and the stick move the focus, B and Start
// are the back key; a whole game from home to the result screen and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backends/sdl/SdlPlatform.h"
#include "game/root/GameApp.h"
#include "game/root/SimHooks.h"
#include "tests/support/EngineFixture.h"

namespace {

using nlohmann::json;

class GamepadPlay : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL hands gamepad events only to a window with the keyboard's focus, which
        // an offscreen window never has: here they come all the same.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        engine::SdlPlatform::Options options;
        options.width = 540;
        options.height = 960;
        options.vsync = false;
        options.fixedStep = true;  // frames of 1/60 s as fast as they run
        std::string error;
        if (!platform.Open(options, &error)) GTEST_SKIP() << "no offscreen video: " << error;
        app = std::make_unique<quorvane::GameApp>(platform);
        quorvane::GameAppOptions run;
        run.assets = testing_support::SourceAssets();
        run.dataDir = dataDir.path();
        run.language = "en";
        ASSERT_TRUE(app->Start(run, &error)) << error;
    }
    void TearDown() override {
        if (pad) SDL_JoystickClose(pad);
        if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
        if (app) app->Stop();
        app.reset();
    }
    // A gamepad is plugged in: a virtual joystick that SDL maps as a game controller.
    void PlugIn() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Quorvane test pad";
        padIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(padIndex, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(padIndex);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
    }
    void Frames(int n) { app->engine().RunFrames(n); }
    // A button pressed in one frame and let go in the next.
    void Press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        Frames(1);
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        Frames(1);
    }
    json State() {
        json s = quorvane::SimHooks::Progress();
        quorvane::SimHooks::WriteState(s);
        return s;
    }
    static bool Open(const json& s, const char* panel) {
        for (const json& p : s["openPanels"])
            if (p == panel) return true;
        return false;
    }
    static std::string Focused(const json& s) {
        return s["focus"]["name"].is_string() ? s["focus"]["name"].get<std::string>() : "(none)";
    }
    static bool BoxOpen(const json& s) { return s["overlay"]["messageBox"]["open"] == true; }

    testing_support::TempDir dataDir;
    engine::SdlPlatform platform;
    std::unique_ptr<quorvane::GameApp> app;
    int padIndex = -1;
    SDL_Joystick* pad = nullptr;
};

TEST_F(GamepadPlay, AWholeGameFromHomeToTheResultAndBack) {
    Frames(10);
    EXPECT_EQ(platform.ControllerCount(), 0u);
    PlugIn();
    Frames(2);
    ASSERT_EQ(platform.ControllerCount(), 1u) << "the gamepad plugged in while the game runs is opened";
    Frames(180);  // the home buttons are in

    // Start is the back key: the quit prompt; B answers it with no.
    Press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(BoxOpen(State()));
    Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(BoxOpen(State()));
    EXPECT_EQ(Focused(State()), "gameStartBtn");

    // The stick moves the focus once per push; the d-pad as well.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    Frames(3);
    EXPECT_EQ(Focused(State()), "challengeBtn");
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frames(1);
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Focused(State()), "gameStartBtn");

    // A presses START, then fires (and answers the tutorial's pages) until the game is lost.
    Press(SDL_CONTROLLER_BUTTON_A);
    json s = State();
    ASSERT_EQ(s["uiMode"], 1);
    for (int i = 0; i < 60 * 120 && !Open(s, "IngameResultUI"); ++i) {
        if (Open(s, "IngameContinueUI")) {
            Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // to "skip"
            Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        }
        Press(SDL_CONTROLLER_BUTTON_A);
        Frames(10);
        s = State();
    }
    ASSERT_TRUE(Open(s, "IngameResultUI")) << "the game did not end: " << s["game"].dump();
    Frames(120);  // the result's buttons are in
    s = State();
    EXPECT_EQ(Focused(s), "retryBtn");

    // Down to home, A: back home.
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(State()), "homeBtn");
    Press(SDL_CONTROLLER_BUTTON_A);
    Frames(120);
    s = State();
    EXPECT_EQ(s["uiMode"], 0);
    EXPECT_FALSE(s["game"]["IsPlaying"].get<bool>());

    // Unplugged: it is closed, and the game goes on.
    SDL_JoystickClose(pad);
    pad = nullptr;
    SDL_JoystickDetachVirtual(padIndex);
    padIndex = -1;
    Frames(2);
    EXPECT_EQ(platform.ControllerCount(), 0u);
}

}  // namespace
