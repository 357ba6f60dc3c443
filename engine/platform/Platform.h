// What a backend gives the engine: the screen, one frame's input, the clock of
// a frame, presenting a frame, and the application's environment.
#pragma once
#include <string>

#include "engine/input/Input.h"

namespace engine {

class Platform {
public:
    virtual ~Platform() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Gathers the input of the next frame and answers its real duration in seconds.
    virtual float BeginFrame(Input::FrameInput& input) = 0;
    virtual void Present() {}
    virtual bool QuitRequested() const { return false; }
    virtual void RequestQuit() {}
    // The build's version (the project version set in CMake, a decimal number such as "1.0"
    // because the login compares it with the lowest version the backend accepts).
    virtual std::string AppVersion() const;
    virtual bool OpenURL(const std::string& /*url*/) { return false; }
    virtual std::string OperatingSystem() const { return "Linux"; }
    virtual std::string DeviceModel() const { return "Desktop"; }

    static Platform* Current();
    static void SetCurrent(Platform* platform);
};

}  // namespace engine
