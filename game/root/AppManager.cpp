#include "game/root/AppManager.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/online/GPGSManager.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"

namespace quorvane {

ENGINE_REGISTER_COMPONENT(AppManager);

namespace {
std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

template <class T>
void Create(const char* name) {
    Trace().push_back(std::string("+") + name);
    T::CreateInstance();
}

template <class T>
void Destroy(const char* name) {
    Trace().push_back(std::string("-") + name);
    T::DestroyInstance();
}

std::vector<std::string>& Problems() {
    static std::vector<std::string> problems;
    return problems;
}

}  // namespace

const std::vector<std::string>& AppManager::LifecycleTrace() { return Trace(); }
const std::vector<std::string>& AppManager::TeardownProblems() { return Problems(); }
void AppManager::ClearTeardownProblems() { Problems().clear(); }

void AppManager::Awake() {
    // 1. no login step yet
    m_curStep.clear();
    // 2. the diagnostic log is off for the whole run
    engine::Log::SetEnabled(false);
    // 3. register as the component singleton (a second root destroys itself)
    if (!RegisterSingleton()) return;
    m_registered = true;
    Trace().clear();
    // 4. frame-rate target
    engine::Time::SetTargetFrameRate(60);
    // 5. the plain singletons, each relying on those before it
    Create<GPGSManager>("GPGSManager");
    Create<GameSettingManager>("GameSettingManager");
    Create<DataManager>("DataManager");
    Create<ResourceManager>("ResourceManager");
    Create<SpawnMaster>("SpawnMaster");
    Create<NetworkManager>("NetworkManager");
    Create<UserInfo>("UserInfo");
    // 6. a development switch that starts the profile at a given level
    if (GameSettingManager::CreateNewUser()) UserInfo::Instance()->SetCurLevel(GameSettingManager::NewUserLevel());
    // 7. the audio player follows the sound switches (only if it registered before us)
    AudioManager::Initialize();
    // 8.
    m_isInitialized = true;
}

void AppManager::OnDestroy() {
    if (!m_registered) return;  // a second root that destroyed itself owns nothing
    // 1.
    AudioManager::Release();
    // 2. reverse order of creation; what the profile's and the settings' final
    //    saves could not write is kept for the caller of the teardown to report
    Problems().clear();
    Destroy<UserInfo>("UserInfo");
    if (!UserInfo::LastSaveError().empty()) Problems().push_back(UserInfo::LastSaveError());
    Destroy<NetworkManager>("NetworkManager");
    Destroy<SpawnMaster>("SpawnMaster");
    Destroy<ResourceManager>("ResourceManager");
    Destroy<DataManager>("DataManager");
    Destroy<GameSettingManager>("GameSettingManager");
    if (!GameSettingManager::LastSaveError().empty()) Problems().push_back(GameSettingManager::LastSaveError());
    Destroy<GPGSManager>("GPGSManager");
    // 3.
    m_isInitialized = false;
}

}  // namespace quorvane
