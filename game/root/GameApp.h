// One run of the game: opens the data directory, the assets and the texts,
// adds the engine systems, seeds the random source, loads the game scene
// (which brings the application up), runs frames, and tears it all down.
// The headless sim, the desktop game and the tests all start the game here.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/prefs/DataDirLock.h"
#include "engine/scene/Template.h"

namespace quorvane {

struct GameAppOptions {
    std::filesystem::path assets;   // the assets folder
    std::filesystem::path dataDir;  // where prefs.json lives
    // Where the settings file config.json is (PlayerSettings): empty, the data
    // directory. `olderConfigDir`: where earlier builds kept it, read while
    // configDir has none (empty: no such place).
    std::filesystem::path configDir, olderConfigDir;
    std::string language;  // empty: the settings file's, else the system locale (LANG), else English
    uint64_t seed = 1;
    std::vector<std::pair<std::string, std::string>> gameSettings;  // field overrides of "GameSettings"
    std::string sceneName = "scenes/Game";
    // The game server (http(s)://HOST:PORT) from the command line; "" leaves it to
    // the settings file, and with none there the game plays offline.
    std::string server;
};

class GameApp {
public:
    explicit GameApp(engine::Platform& platform);
    ~GameApp();

    // False with `error` (what and where) when the data directory, the assets or
    // the scene cannot be used: the data directory is locked by another copy of
    // the game, or the designer data has a problem that `check-assets` reports.
    bool Start(const GameAppOptions& options, std::string* error);
    // Runs the application's teardown (the scene is destroyed; the profile and
    // settings are saved). False with `error` (one line per thing not saved)
    // when the final save failed; the file on disk then stays as it was. A second
    // call answers what the first did.
    bool Stop(std::string* error = nullptr);
    bool Started() const { return m_started; }

    engine::Engine& engine() { return *m_engine; }

    // Instantiates every template a scene file lists, in order, as scene roots.
    //   {"kind": "Scene", "objects": ["scenes/Managers", "scenes/Camera", "scenes/Canvas"]}
    static bool LoadScene(engine::Engine& engine, const std::string& sceneName, std::vector<std::string>* errors);
    // Reads and checks every template of the scene file without making anything:
    // what LoadScene would refuse (also used by `check-assets`).
    static bool ParseScene(engine::ResourceStore& store, const std::string& sceneName,
                           std::vector<engine::Template>* roots, std::vector<std::string>* errors);

    // Larger text: the small labels (under 56 canvas pixels) are drawn 1.3 times as large, at most 56.
    static constexpr float kLargerTextScale = 1.3f, kSmallTextBelow = 56;

private:
    // Shows a setting of the player's settings file at once ("reducedMotion", "largerText", "language").
    static void ApplyPlayerSetting(const std::string& member);

    std::unique_ptr<engine::Engine> m_engine;
    uint64_t m_settingsToken = 0;
    engine::DataDirLock m_lock;
    bool m_started = false;
    bool m_stopped = false;
    std::string m_stopError;
};

}  // namespace quorvane
