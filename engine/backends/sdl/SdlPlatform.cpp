#include "engine/backends/sdl/SdlPlatform.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

// A signal handler may do very little, so it just sets this flag, which QuitRequested polls. The
// type makes the write atomic with respect to signals.
volatile std::sig_atomic_t g_signalled = 0;
extern "C" void OnQuitSignal(int) { g_signalled = 1; }

}  // namespace

void SdlPlatform::InstallSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool SdlPlatform::DisplayAvailable(std::string* why) {
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    // These drivers start without error yet show nothing, so success in opening a window would not
    // prove that anyone can see it.
    if (forced && (SDL_strcasecmp(forced, "dummy") == 0 || SDL_strcasecmp(forced, "offscreen") == 0)) {
        if (why) *why = std::string("SDL_VIDEODRIVER is ") + forced;
        return false;
    }
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    return true;
}

SDL_Rect SdlPlatform::FitArea(int outW, int outH, float aspect) {
    if (outW <= 0 || outH <= 0 || aspect <= 0) return {0, 0, std::max(outW, 0), std::max(outH, 0)};
    // Tries the full width first and falls back to the full height. For 1920x1080 at 9:16 the
    // height would be 3413, so it becomes 1080 with width 608, and the area starts at x = 656.
    int w = outW, h = static_cast<int>(std::lround(outW / aspect));
    if (h > outH) {
        h = outH;
        w = static_cast<int>(std::lround(outH * aspect));
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

SDL_Point SdlPlatform::FirstWindowSize(int usableW, int usableH, float aspect) {
    if (usableW <= 0 || usableH <= 0 || aspect <= 0) return {540, 960};
    int h = static_cast<int>(std::lround(static_cast<float>(usableH) * kFirstWindowHeightShare));
    int w = static_cast<int>(std::lround(static_cast<float>(h) * aspect));
    const int widest = static_cast<int>(std::lround(static_cast<float>(usableW) * kFirstWindowHeightShare));
    if (w > widest) {
        w = widest;
        h = static_cast<int>(std::lround(static_cast<float>(w) / aspect));
    }
    return {std::max(w, 1), std::max(h, 1)};
}

SdlPlatform::~SdlPlatform() {
    for (auto& [id, controller] : m_controllers) SDL_GameControllerClose(controller);
    m_controllers.clear();
    if (m_controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (m_controllers.count(id)) {
        SDL_GameControllerClose(controller);  // already open (announced twice)
        return;
    }
    m_controllers[id] = controller;
}

void SdlPlatform::CloseController(int instanceId) {
    auto it = m_controllers.find(instanceId);
    if (it == m_controllers.end()) return;
    SDL_GameControllerClose(it->second);
    m_controllers.erase(it);
    m_stickX = m_stickY = 0;
}

bool SdlPlatform::Open(const Options& options, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    // In a Wayland session the game asks for Wayland first: there the window is
    // drawn at the screen's own pixel density (SDL's X11 driver would be scaled
    // up, blurred, by the compositor). SDL_VIDEODRIVER set by the player wins.
    if (!SDL_getenv("SDL_VIDEODRIVER") && SDL_getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display (SDL video does not start)");
    m_videoStarted = true;
    // Gamepads through SDL's game-controller API: each one plugged in, now or
    // later, is announced by an event and opened then. A machine without them plays on.
    m_controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    m_fixedStep = options.fixedStep;
    m_aspect = options.aspect;
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        const SDL_Point size = FirstWindowSize(usable.w, usable.h, m_aspect);
        width = size.x;
        height = size.y;
    }
    int x = options.x, y = options.y;
    if (x != static_cast<int>(SDL_WINDOWPOS_CENTERED) && !OnAScreen(x, y, width, height))
        x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    m_window = SDL_CreateWindow(
        options.title.c_str(), x, y, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!m_window) return fail("cannot open the window");
    SDL_SetWindowMinimumSize(m_window, 180, 320);
    if (!options.iconFile.empty()) {
        if (SDL_Surface* icon = IMG_Load(options.iconFile.c_str())) {
            SDL_SetWindowIcon(m_window, icon);
            SDL_FreeSurface(icon);
        }
    }
    // Without a GPU, GL is drawn by the processor (Mesa's llvmpipe), every pixel
    // of every frame on all its cores; SDL's own software renderer, on which the
    // game redraws only what changed, costs far less there. With no GPU device
    // at all it is taken at once; else GL is started and, when its driver turns
    // out to be the processor's, left for it. A renderer the player named
    // (SDL_RENDER_DRIVER) is kept.
    const bool chosen = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
    auto software = [&] {
        // The window's own pixels (X11's shared memory), not a GL texture that the processor would draw again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    };
    if (!chosen && !GpuDevicePresent()) m_renderer = software();
    if (!m_renderer) {
        const Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        m_renderer = SDL_CreateRenderer(m_window, -1, flags);
        if (m_renderer && !chosen && DrawsOnTheProcessor(m_renderer)) {
            SDL_DestroyRenderer(m_renderer);
            m_renderer = software();
        }
    }
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) return fail("cannot make a renderer for the window");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_renderer, &info) == 0) m_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    UpdateArea();
    m_normal = {x, y, width, height};
    NoteNormalPlace();
    m_clock.Reset();
    return true;
}

bool SdlPlatform::GpuDevicePresent() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A GPU's kernel driver gives a render node (/dev/dri/renderD128 ...), or NVIDIA's its own device.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidiactl", ec) || std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

bool SdlPlatform::DrawsOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    // The renderer's GL context is current: its driver names itself.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* processor : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(text, processor)) return true;
    return false;
}

bool SdlPlatform::OnAScreen(int x, int y, int width, int height) {
    const SDL_Point centre{x + width / 2, y + height / 2};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&centre, &bounds)) return true;
    }
    return false;
}

SdlPlatform::Place SdlPlatform::NormalPlace() const {
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    if (m_normal.width > 0 && m_normal.height > 0 && m_normal.x != centred) return m_normal;
    Place now;
    if (m_window) {
        SDL_GetWindowPosition(m_window, &now.x, &now.y);
        SDL_GetWindowSize(m_window, &now.width, &now.height);
    }
    if (m_normal.width > 0 && m_normal.height > 0) {  // a size seen before full screen, at the place it has now
        now.width = m_normal.width;
        now.height = m_normal.height;
    }
    return now;
}

void SdlPlatform::NoteNormalPlace() {
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    Place p;
    SDL_GetWindowPosition(m_window, &p.x, &p.y);
    SDL_GetWindowSize(m_window, &p.width, &p.height);
    if (p.width > 0 && p.height > 0) m_normal = p;
}

std::string SdlPlatform::Describe() const {
    std::string text =
        std::string("video driver ") + (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none");
    SDL_RendererInfo info;
    if (m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0) text += std::string(", renderer ") + info.name;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (m_window) SDL_GetWindowSize(m_window, &ww, &wh);
    if (m_renderer) SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    text += ", window " + std::to_string(ww) + "x" + std::to_string(wh) + " drawn at " + std::to_string(ow) + "x" +
            std::to_string(oh) + " pixels" + (m_vsync ? ", vsync" : ", paced to 60 per second");
    return text;
}

void SdlPlatform::UpdateArea() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    m_area = FitArea(w, h, m_aspect);
}

Vector2 SdlPlatform::ToScreen(int windowX, int windowY) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(m_window, &ww, &wh);
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    return WindowToScreen(windowX, windowY, {0, 0, ww, wh}, ow, oh, m_area);
}

Vector2 SdlPlatform::WindowToScreen(int windowX, int windowY, SDL_Rect window, int outputW, int outputH,
                                    SDL_Rect area) {
    const float x =
        static_cast<float>(windowX) * static_cast<float>(outputW) / static_cast<float>(std::max(window.w, 1));
    const float y =
        static_cast<float>(windowY) * static_cast<float>(outputH) / static_cast<float>(std::max(window.h, 1));
    // Screen pixels of the game: origin at the lower left of its area.
    return {x - static_cast<float>(area.x), static_cast<float>(area.y + area.h) - y};
}

// Combines the window's own quit request with the signal flag, which is shared by the whole
// process.
bool SdlPlatform::QuitRequested() const { return m_quit || g_signalled != 0; }

void SdlPlatform::ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

bool SdlPlatform::IsFullscreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlPlatform::SetFullscreen(bool on) {
    if (!m_window || on == IsFullscreen()) return;
    if (on) NoteNormalPlace();
    SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    UpdateArea();
}

bool SdlPlatform::OpenURL(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

void SdlPlatform::HandleEvent(const SDL_Event& e, Input::FrameInput& input) {
    switch (e.type) {
        case SDL_QUIT: m_quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m_focused = false;
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m_focused = true;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                UpdateArea();
                NoteNormalPlace();
            } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
                NoteNormalPlace();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            input.down = true;
            m_held = true;
            input.position = ToScreen(e.button.x, e.button.y);
            input.hasPosition = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !m_held) break;
            input.up = true;
            m_held = false;
            input.position = ToScreen(e.button.x, e.button.y);
            input.hasPosition = true;
            break;
        case SDL_MOUSEMOTION:
            if (input.down || input.up) break;  // the press keeps its own point this frame
            input.position = ToScreen(e.motion.x, e.motion.y);
            input.hasPosition = true;
            break;
        case SDL_KEYDOWN: {
            // Held arrows move on by the keyboard's repeat; the other keys act once per press.
            const SDL_Keycode key = e.key.keysym.sym;
            const bool arrow =
                key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_TAB;
            if (e.key.repeat && !arrow) break;
            switch (key) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK: input.back = true; break;
                case SDLK_F11: ToggleFullscreen(); break;
                case SDLK_SPACE:
                case SDLK_RETURN:
                case SDLK_KP_ENTER: input.submit = true; break;
                case SDLK_UP: input.navigation = Navigation::Up; break;
                case SDLK_DOWN: input.navigation = Navigation::Down; break;
                case SDLK_LEFT: input.navigation = Navigation::Left; break;
                case SDLK_RIGHT: input.navigation = Navigation::Right; break;
                case SDLK_TAB:
                    input.navigation = (e.key.keysym.mod & KMOD_SHIFT) ? Navigation::Previous : Navigation::Next;
                    break;
                default: break;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: input.submit = true; break;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_START: input.back = true; break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: input.navigation = Navigation::Up; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: input.navigation = Navigation::Down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: input.navigation = Navigation::Left; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: input.navigation = Navigation::Right; break;
                default: break;
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The left stick moves the focus once each time it is pushed past half way.
            const bool horizontal = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            if (!horizontal && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
            int& pushed = horizontal ? m_stickX : m_stickY;
            const int value = e.caxis.value;
            if (pushed == 0 && std::abs(value) >= kStickPush) {
                pushed = value > 0 ? 1 : -1;
                input.navigation = horizontal
                                       ? (pushed > 0 ? Navigation::Right : Navigation::Left)
                                       : (pushed > 0 ? Navigation::Down : Navigation::Up);  // SDL's y grows downwards
            } else if (pushed != 0 && std::abs(value) < kStickRelease) {
                pushed = 0;
            }
            break;
        }
        default: break;
    }
}

float SdlPlatform::BeginFrame(Input::FrameInput& input) {
    // Every frame is 1/60 s of game time, as on every build (a replay is a list
    // of frames); real time only decides when the next one is due, with vsync
    // or without, so a faster display does not run the game faster.
    double wait = 0;
    while (!m_fixedStep && !m_clock.TakeFrame(Seconds(), wait))
        SDL_Delay(static_cast<Uint32>(std::max(0.0, wait * 1000.0 - 0.5)));
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, input);
    // In the background: wait for focus (or a quit) with the game standing still.
    const bool wasAway = !m_focused;
    while (!m_focused && !QuitRequested())
        if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e, input);
    if (wasAway) {
        input = {};       // what happened while away is not a touch on the game
        m_clock.Reset();  // nor is the time spent away owed to it
    }
    if (m_held && !input.hasPosition) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        input.position = ToScreen(x, y);
        input.hasPosition = true;
    }
    return static_cast<float>(FrameClock::kFrameSeconds);
}

double SdlPlatform::Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlPlatform::Present() { SDL_RenderPresent(m_renderer); }

}  // namespace engine
