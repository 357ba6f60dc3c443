#include "game/root/GameApp.h"

#include <cstdlib>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdsServerLink.h"
#include "game/core/GameSettingManager.h"
#include "game/core/PlayerSettings.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/online/JsonlUsageEventsProvider.h"
#include "game/online/MainThreadDispatcher.h"
#include "game/online/OnlineServices.h"
#include "game/online/UsageEvents.h"
#include "game/replay/ReplayInputGate.h"
#include "game/replay/ReplaySystem.h"
#include "game/root/AppManager.h"
#include "game/root/AssetChecker.h"
#include "game/root/CheckedAssets.h"
#include "game/screens/BGMOnOffLook.h"
#include "game/screens/LeaderboardUI.h"
#include "game/screens/SaveNotice.h"
#include "game/ui/LocalizedLabel.h"

namespace quorvane {

GameApp::GameApp(engine::Platform& platform) : m_engine(std::make_unique<engine::Engine>(platform)) {}

GameApp::~GameApp() { Stop(); }

bool GameApp::ParseScene(engine::ResourceStore& store, const std::string& sceneName,
                         std::vector<engine::Template>* roots, std::vector<std::string>* errors) {
    const size_t before = errors->size();
    std::string error;
    const nlohmann::json* doc = store.LoadJson(sceneName, &error);
    const std::string where = "assets/" + sceneName + ".json";
    if (!doc) {
        errors->push_back(error);
        return false;
    }
    if (!doc->is_object() || doc->value("kind", "") != "Scene" || !doc->contains("objects") ||
        !(*doc)["objects"].is_array()) {
        errors->push_back(where + ": a scene is {\"kind\": \"Scene\", \"objects\": [template names]}");
        return false;
    }
    for (size_t i = 0; i < (*doc)["objects"].size(); ++i) {
        const nlohmann::json& entry = (*doc)["objects"][i];
        if (!entry.is_string()) {
            errors->push_back(where + ": objects[" + std::to_string(i) + "] must be the name of a template asset");
            continue;
        }
        const std::string name = entry.get<std::string>();
        const nlohmann::json* tdoc = store.LoadJson(name, &error);
        if (!tdoc) {
            errors->push_back(where + ": objects[" + std::to_string(i) + "]: " + error);
            continue;
        }
        if (auto t = engine::Template::Parse(*tdoc, "assets/" + name + ".json", errors); t && roots)
            roots->push_back(std::move(*t));
    }
    return errors->size() == before;
}

bool GameApp::LoadScene(engine::Engine& engine, const std::string& sceneName, std::vector<std::string>* errors) {
    // Parse every root first, so that a broken file stops the load before anything runs.
    std::vector<engine::Template> roots;
    if (!ParseScene(engine.resources(), sceneName, &roots, errors)) return false;
    for (const auto& t : roots) engine::Instantiate(t);
    return true;
}

bool GameApp::Start(const GameAppOptions& options, std::string* error) {
    if (m_started) return true;
    engine::Random::Seed(options.seed);
    // One copy of the game per data directory, for the whole run: a second one
    // stops here, before it reads or writes anything there.
    if (!m_lock.Acquire(options.dataDir, error)) return false;
    if (!m_engine->prefs().Open(options.dataDir, error)) return false;
    m_engine->prefs().RemoveLeftoverTemporaries();  // ours alone now: the lock is held
    if (!m_engine->resources().Open(options.assets, error)) return false;
    // The designer data is read whole at start (the tables, the catalogue, the
    // scene, the sprites' sizes): every JSON file is parsed now and every
    // picture's header read, on up to four cores at once.
    m_engine->resources().LoadAll(4);
    // The player's settings file: the language (unless --lang), the look, the server.
    if (!PlayerSettings::Open(options.configDir.empty() ? options.dataDir : options.configDir, options.olderConfigDir,
                              error))
        return false;
    const std::string language = options.language.empty() ? PlayerSettings::Language() : options.language;
    for (const std::string& problem : m_engine->localization().Load(m_engine->resources(), language))
        engine::ReportProblem(problem);
    GameSettingManager::ClearOverrides();
    for (const auto& [name, value] : options.gameSettings) {
        GameSettingsAsset probe;
        if (!probe.SetField(name, value, error)) return false;
        GameSettingManager::SetOverride(name, value);
    }
    // The systems that take part in each frame: the UI's pointer events after
    // input, contacts after each fixed step, tweens and delayed calls after the Routines.
    // A replay being played back keeps live input from everything after its gate.
    m_engine->AddSystem<ReplayInputGate>();
    m_engine->AddSystem<engine::UISystem>();
    m_engine->AddSystem<engine::PhysicsWorld>();
    m_engine->AddSystem<engine::TweenSystem>();
    // Records each game (input after the UI's step, stages after the tweens) and plays replays back.
    m_engine->AddSystem<ReplaySystem>();
    engine::AudioSystem::Of(*m_engine);  // silent until the desktop build gives it a backend
    // Completions of the backend, game services and ads, after the frame's tweens.
    m_engine->AddSystem<MainThreadDispatcher>();
    // Save problems reach the player in the game's message box, not only standard error.
    m_engine->AddSystem<SaveNotice>(*m_engine);
    // Usage events go to events.jsonl beside the stored preferences.
    UsageEvents::SetProvider(std::make_unique<JsonlUsageEventsProvider>(m_engine->prefs().DataDir() / "events.jsonl"));
    // The designer data as `check-assets` checks it (one loading path for both):
    // whatever it reports would only fail later, and less clearly, in play.
    // Its loaders' consistency lines are diagnostics, which the game keeps off.
    // Files this build has checked so and found clean before, unedited since,
    // are not checked again (the game's own loading reads them all the same).
    std::vector<std::string> errors;
    const std::string checkStamp = CheckedAssets::Stamp(m_engine->resources());
    const bool checkedBefore = CheckedAssets::Known(checkStamp);
    if (!checkedBefore) {
        const bool logWasOn = engine::Log::Enabled();
        engine::Log::SetEnabled(false);
        errors = AssetChecker::Check(m_engine->resources()).problems;
        engine::Log::SetEnabled(logWasOn);
    }
    // The scene's templates as checked are the ones instantiated below.
    std::vector<engine::Template> sceneRoots;
    ParseScene(m_engine->resources(), options.sceneName, &sceneRoots, &errors);
    if (errors.empty() && !checkedBefore) CheckedAssets::Remember(checkStamp);
    if (!errors.empty()) {
        std::string all = "the designer data under " + options.assets.string() + " has problems:";
        for (const auto& e : errors) all += "\n  " + e;
        if (error) *error = all;
        return false;
    }
    // The game server of this run (none: offline), wired before the login sequence starts.
    OnlineSettings online;
    const std::filesystem::path settingsDir =
        (PlayerSettings::ReadFrom().empty() ? PlayerSettings::WriteTo() : PlayerSettings::ReadFrom()).parent_path();
    if (!OnlineServices::ReadSettings(settingsDir, options.server, online, error)) return false;
    // The server's ad network follows the run's server and each sign-in's session.
    OnlineServices::SetSessionListener([](const std::string& url, const std::string& ticket) {
        AdsServerLink::SetServerUrl(url);
        AdsServerLink::SetSessionTicket(ticket);
    });
    OnlineServices::Start(online, [] { LeaderboardUI::Show(); });
    for (const auto& t : sceneRoots) engine::Instantiate(t);
    // The start-up has reported every problem with the designer data; a run on
    // broken tables, a broken catalogue or broken settings would only fail later
    // and less clearly.
    const bool dataReady = DataManager::Instance() && DataManager::Instance()->IsReady();
    const bool resourcesReady = ResourceManager::Instance() && ResourceManager::Instance()->IsReady();
    const bool settingsReady = GameSettingManager::Instance() && GameSettingManager::LoadError().empty();
    if (!dataReady || !resourcesReady || !settingsReady) {
        if (error)
            *error = !settingsReady && dataReady && resourcesReady
                         ? GameSettingManager::LoadError()
                         : std::string("the designer data under ") + options.assets.string() +
                               " could not be loaded (see the messages above); run `quorvane check-assets` for the "
                               "full list";
        m_engine->Shutdown();
        OnlineServices::Stop();
        return false;
    }
    // The class draw of the settings in force: the packaged record was checked
    // above, but a --game-setting may change the percentages, and a class the
    // draw can give without a boss-stage boss would stop the game at the first
    // boss stage of that class.
    std::string settingsWhere = GameSettingsAsset::SettingsFile(m_engine->resources());
    for (size_t i = 0; i < options.gameSettings.size(); ++i)
        settingsWhere +=
            (i ? ", " : " with --game-setting ") + options.gameSettings[i].first + "=" + options.gameSettings[i].second;
    const std::vector<std::string> drawProblems = AssetChecker::CheckClassDraw(
        m_engine->resources(), *DataManager::Instance(), GameSettingManager::Instance()->data, settingsWhere);
    if (!drawProblems.empty()) {
        if (error) {
            *error = "the settings in force cannot be played:";
            for (const std::string& p : drawProblems) *error += "\n  " + p;
        }
        m_engine->Shutdown();
        OnlineServices::Stop();
        return false;
    }
    // The player's look settings, now and whenever the settings screen changes them.
    ApplyPlayerSetting("reducedMotion");
    ApplyPlayerSetting("largerText");
    m_settingsToken =
        PlayerSettings::OnChanged().Subscribe([](const std::string& member) { ApplyPlayerSetting(member); });
    m_started = true;
    return true;
}

void GameApp::ApplyPlayerSetting(const std::string& member) {
    if (member == "reducedMotion") {
        // No endless pulses or bobbing (the red flash and the hit's zoom ask for it where they play).
        engine::Tween::SetEndlessLoopsStill(PlayerSettings::ReducedMotion());
    } else if (member == "largerText") {
        engine::Label::SetSmallTextScale(PlayerSettings::LargerText() ? kLargerTextScale : 1.f, kSmallTextBelow);
    } else if (member == "language") {
        engine::Localization* texts = engine::Localization::Current();
        if (!texts) return;
        texts->SetLanguage(
            engine::Localization::ChooseLanguage(PlayerSettings::Language(), engine::Localization::SystemLocaleName()));
        // What shows now reads in the new language; the rest does as it opens.
        if (engine::Scene* scene = engine::Scene::Current()) {
            for (LocalizedLabel* label : scene->FindComponents<LocalizedLabel>()) label->Apply();
            for (BGMOnOffLook* look : scene->FindComponents<BGMOnOffLook>()) look->UpdateUI();
        }
    }
}

bool GameApp::Stop(std::string* error) {
    if (!m_engine) return true;
    if (!m_started) {
        // Stopped already (or never started): the answer of that teardown.
        if (error && m_stopped) *error = m_stopError;
        return !m_stopped || m_stopError.empty();
    }
    AppManager::ClearTeardownProblems();
    PlayerSettings::OnChanged().Unsubscribe(m_settingsToken);
    m_engine->Shutdown();
    engine::Tween::SetEndlessLoopsStill(false);
    engine::Label::SetSmallTextScale(1, 0);
    UsageEvents::SetProvider(nullptr);
    // Requests still on the wire are dropped with their completions.
    OnlineServices::Stop();
    MainThreadDispatcher::Clear();
    m_started = false;
    m_stopped = true;
    m_stopError.clear();
    for (const auto& p : AppManager::TeardownProblems()) m_stopError += (m_stopError.empty() ? "" : "; ") + p;
    m_lock.Release();
    if (error) *error = m_stopError;
    return m_stopError.empty();
}

}  // namespace quorvane
