// The game in a web page: the same GameApp as the desktop, on the page's
// canvas (WebPlatform), with sound through SDL_mixer, the data directory in
// the browser's IndexedDB (mounted at /data by the page before this starts)
// and the backend on the browser's fetch to the page's own server.
//
// The browser calls Frame once per animation frame (emscripten's main loop):
// the input since the last one, then, unless the page is driven, the game's
// frames that real time has made due (each exactly 1/60 s, engine::FrameClock,
// as in the window); then the picture. A tab in the background gets no
// animation frames, so the game clock stands still there, and the time it was
// away is not owed to the game when it comes back. The page's automation (window.quorvane.request,
// web/page/quorvane.js) hands protocol lines to qv_request, which answers them as `sim` does; with ?drive=1 only those
// requests advance the game, 1/60 s a frame, so a page is as deterministic as `sim`. The quit prompt's yes ends the run
// with the usual teardown, after which the page shows its play-again screen.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/SimRequests.h"
#include "app/desktop/GameRendering.h"
#include "app/web/WebPlatform.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/FrameClock.h"
#include "game/online/UrlOpener.h"

namespace {

struct PageOptions {
    bool drive = false;  // only requests advance the game
};

// The page shows why the game could not start.
void PageFailed(const std::string& why) {
    // clang-format off
    EM_ASM({ if (Module.qvFailed) Module.qvFailed(UTF8ToString($0)); }, why.c_str());
    // clang-format on
}

// Only web addresses are handed to the browser, as on the desktop.
class PageUrlOpener : public quorvane::IUrlOpenerProvider {
public:
    explicit PageUrlOpener(engine::Platform& platform) : m_platform(platform) {}
    bool OpenURL(const std::string& url) override {
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
            std::fprintf(stderr, "quorvane: not opening \"%s\": only http and https addresses are opened\n",
                         url.c_str());
            return false;
        }
        return m_platform.OpenURL(url);
    }

private:
    engine::Platform& m_platform;
};

struct Page {
    PageOptions options;
    std::unique_ptr<web::WebPlatform> platform;
    std::unique_ptr<quorvane::GameApp> app;
    engine::RenderSystem* render = nullptr;
    std::unique_ptr<engine::SdlRenderer> drawing;
    bool visible = true;
    bool back = false;  // the first frame after the page came back
    bool ended = false;
    bool soundTried = false;
    bool dirty = true;  // a frame ran (or the canvas changed) since the last picture
    SDL_Rect drawnArea{0, 0, 0, 0};
    engine::FrameClock clock;  // when the next whole frame of real time is due
    std::string answer;        // the last request's answer (read by the page right after qv_request)
    std::string dataStamp;     // what the data directory held after the last sync
};

Page& ThePage() {
    static Page page;
    return page;
}

// A short picture of the data directory's files (names, sizes, times): when
// it changes, something was saved, and the page writes it through to IndexedDB.
std::string DataStamp() {
    namespace fs = std::filesystem;
    std::string stamp;
    std::error_code ec;
    for (fs::directory_iterator it("/data", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const auto size = it->is_regular_file(e2) ? it->file_size(e2) : 0;
        const auto time = static_cast<long long>(fs::last_write_time(it->path(), e2).time_since_epoch().count());
        stamp += it->path().filename().string() + ":" + std::to_string(size) + ":" + std::to_string(time) + ";";
    }
    return stamp;
}

// Writes the data directory through to IndexedDB when it changed (the page
// queues a second write while one is running, so none is lost).
void SyncWhenSaved() {
    Page& page = ThePage();
    std::string stamp = DataStamp();
    if (stamp == page.dataStamp) return;
    page.dataStamp = std::move(stamp);
    // clang-format off
    EM_ASM({ if (Module.qvPersist) Module.qvPersist(); });
    // clang-format on
}

// The page's picture of the frame as it stands.
void Draw() {
    Page& page = ThePage();
    if (!page.drawing || !page.render) return;
    SDL_Renderer* r = page.platform->renderer();
    page.drawing->SetScreenArea(page.platform->ScreenArea());
    page.drawing->Draw(page.render->BuildFrame(page.platform->ScreenWidth(), page.platform->ScreenHeight()));
    SDL_RenderPresent(r);
}

// The run is over (the quit prompt's yes, or the page's "quit"): the teardown
// saves, the data goes to IndexedDB, and the page shows its play-again screen.
void EndRun() {
    Page& page = ThePage();
    if (page.ended) return;
    page.ended = true;
    std::string why;
    const bool saved = page.app->Stop(&why);
    if (!saved) std::fprintf(stderr, "quorvane: the game could not save its data: %s\n", why.c_str());
    page.render = nullptr;
    page.drawing.reset();
    quorvane::UrlOpener::SetProvider(nullptr);
    emscripten_cancel_main_loop();
    // clang-format off
    EM_ASM({ if (Module.qvEnded) Module.qvEnded($0 ? "" : UTF8ToString($1)); }, saved, why.c_str());
    // clang-format on
}

// Sound starts at the first input, as browsers allow: from the page's own
// handler of that touch or key where it can (qv_input), so that the audio
// context is made inside the gesture, which every browser lets play, else from
// the first frame that sees the input.
void StartSoundOnFirstInput(bool inGesture = false) {
    Page& page = ThePage();
    if (page.soundTried || !page.app || page.ended || (!inGesture && !page.platform->HadInput())) return;
    page.soundTried = true;
    std::string noSound;
    if (auto audio = engine::SdlAudio::Open(&noSound))
        engine::AudioSystem::Of(page.app->engine()).SetBackend(std::move(audio));
    else std::fprintf(stderr, "quorvane: %s; playing without sound\n", noSound.c_str());
}

void Frame() {
    Page& page = ThePage();
    if (page.ended) return;
    page.platform->PumpEvents();
    StartSoundOnFirstInput();
    if (!page.options.drive && page.visible) {
        // Whole 1/60 s frames on the real clock, as the window plays them (a replay
        // of the game plays the same frames): as many as are due, the input in the first.
        if (page.back) page.clock.Reset();  // the time spent hidden is not owed to the game
        page.back = false;
        const double now = emscripten_get_now() / 1000.0;
        double wait = 0;
        while (!page.ended && !page.platform->QuitRequested() && page.clock.TakeFrame(now, wait))
            page.app->engine().RunFrame();
    }
    SyncWhenSaved();
    if (page.platform->QuitRequested()) return EndRun();
    // A driven page draws only when a request ran frames or the canvas changed.
    const SDL_Rect area = page.platform->ScreenArea();
    if (area.x != page.drawnArea.x || area.y != page.drawnArea.y || area.w != page.drawnArea.w ||
        area.h != page.drawnArea.h)
        page.dirty = true;
    if (page.options.drive && !page.dirty) return;
    page.dirty = false;
    page.drawnArea = area;
    Draw();
}

}  // namespace

extern "C" {

// One automation-protocol line; the answer line stays readable until the next call.
EMSCRIPTEN_KEEPALIVE const char* qv_request(const char* line) {
    Page& page = ThePage();
    if (page.ended || !page.app) {
        page.answer = R"({"ok":false,"error":"the game has ended"})";
        return page.answer.c_str();
    }
    // The page's input since the last frame goes into the request's first frame.
    page.platform->PumpEvents();
    StartSoundOnFirstInput();
    std::string cmd;
    const nlohmann::json response = HandleSimRequest(*page.app, *page.platform, line ? line : "", &cmd);
    page.answer = response.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    page.dirty = true;
    SyncWhenSaved();
    // "quit" ran the teardown; the quit prompt's yes asked for it: either way the run ends.
    if (cmd == "quit" || page.platform->QuitRequested()) {
        page.platform->RequestQuit();
        emscripten_async_call([](void*) { EndRun(); }, nullptr, 0);
    }
    return page.answer.c_str();
}

// Escape and the browser's back gesture (the page's history entry) are the back key.
EMSCRIPTEN_KEEPALIVE void qv_back() {
    if (ThePage().platform) ThePage().platform->QueueBackKey();
}

// The page's handler of a touch, a click or a key, as the browser calls it.
EMSCRIPTEN_KEEPALIVE void qv_input() { StartSoundOnFirstInput(true); }

// A key on the page (WebPlatform::Key): Enter or Space, an arrow, Tab or Shift+Tab.
EMSCRIPTEN_KEEPALIVE void qv_key(int key) {
    if (ThePage().platform) ThePage().platform->PressKey(key);
}

// The tab went to the background (0) or came back (1).
EMSCRIPTEN_KEEPALIVE void qv_visible(int visible) {
    Page& page = ThePage();
    if (visible && !page.visible) page.back = true;
    page.visible = visible != 0;
}

// Writing the data to IndexedDB failed: told to the player as a failed save is
// (the game's save notice, in the overlay's message box), and on the console.
EMSCRIPTEN_KEEPALIVE void qv_storage_failed(const char* message) {
    const std::string why = message ? message : "";
    engine::ReportProblem("quorvane: the game's data could not be written to the browser's storage: " + why);
    if (ThePage().ended) return;
    if (engine::Prefs* prefs = engine::Prefs::Current())
        prefs->TellPlayer({engine::SaveProblem::Kind::NotWritten, "the browser's storage", "", why});
}

}  // extern "C"

// The page passes its settings as arguments (web/page/quorvane.js): the options
// of `sim` (--seed, --lang, --game-setting, --server with the page's own
// origin) and --drive.
int main(int argc, char** argv) {
    Page& page = ThePage();
    std::vector<char*> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--drive") page.options.drive = true;
        else rest.push_back(argv[i]);
    }
    CommonOptions common;
    std::string error;
    if (!ParseCommonOptions(static_cast<int>(rest.size()), rest.data(), common, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        PageFailed(error);
        return 2;
    }

    page.platform = std::make_unique<web::WebPlatform>();
    if (!page.platform->Open(&error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        PageFailed(error);
        return 1;
    }
    quorvane::UrlOpener::SetProvider(std::make_unique<PageUrlOpener>(*page.platform));

    quorvane::GameAppOptions options = common.app;
    options.assets = "/assets";
    options.dataDir = "/data";
    page.app = std::make_unique<quorvane::GameApp>(*page.platform);
    if (!page.app->Start(options, &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        PageFailed(error);
        return 1;
    }
    page.render = &AddGameRendering(*page.app);
    page.drawing =
        std::make_unique<engine::SdlRenderer>(page.platform->renderer(), page.app->engine().resources(), *page.render);
    page.dataStamp = DataStamp();
    Draw();
    // clang-format off
    EM_ASM({ if (Module.qvStarted) Module.qvStarted(); });
    // clang-format on
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
