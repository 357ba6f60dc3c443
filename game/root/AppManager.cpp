#include "game/root/AppManager.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/ads/AdsManager.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/data/SpawnMaster.h"
#include "game/fx/AudioManager.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Projectile.h"
#include "game/online/GPGSManager.h"
#include "game/online/GameServicesProvider.h"
#include "game/online/NetworkManager.h"
#include "game/online/UrlOpener.h"
#include "game/profile/UserInfo.h"
#include "game/screens/ExpBoosterInfoUI.h"
#include "game/screens/UIManager_Game.h"
#include "game/screens/UserGoldUI.h"
#include "game/ui/MessageBoxUI.h"
#include "game/ui/ScreenLockUI.h"
#include "game/ui/UIManager_Overlay.h"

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
    // 8. the application is up
    m_isInitialized = true;
}

// ---- the login sequence ------------------------------------------------------------------

namespace {

void ActivateCharacter() {
    GameManager* gm = GameManager::Instance();
    if (Character_v2* character = gm ? gm->Character.Get() : nullptr) character->gameObject()->SetActive(true);
}

}  // namespace

void AppManager::AddStep(const char* marker) {
    m_curStep += marker;
    m_curStepHistory.push_back(m_curStep);
    UIManager_Overlay::SetScreenLockUIMessage(m_curStep);
}

void AppManager::ShowProfileOnHome() {
    UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>();
    const UserInfo* user = UserInfo::Instance();
    if (!ui || !user) return;
    if (UserGoldUI* gold = ui->UserGoldUI()) {
        gold->SetData(user->Coin());
        gold->UpdateUI(false);
    }
    if (ExpBoosterInfoUI* booster = ui->ExpBoosterInfoUI()) booster->UpdateUI();
}

void AppManager::Start() {
    if (!m_registered) return;
    // 1. the ad networks start
    if (AdsManager* ads = AdsManager::Instance()) ads->Initialize();
    // 2. the screen lock over the sign-in, the first step of the trace
    UIManager_Overlay::ShowScreenLockUI(0, 0.3f);
    AddStep("1");
    // 3. the home character
    ActivateCharacter();
    // 4. Home, with the locally saved profile.
    if (UIManager_Game* ui = UIManagerBase::GetManager<UIManager_Game>()) {
        ui->OpenHomeUI();
        if (UserGoldUI* gold = ui->UserGoldUI()) {
            gold->SetData(UserInfo::Instance() ? UserInfo::Instance()->Coin() : 0);
            gold->UpdateUI(false);
        }
    }
    // 5. The last way in, for the log only.
    engine::Prefs* prefs = engine::Prefs::Current();
    const std::string lastLoginType = prefs ? prefs->GetString(LOGIN_TYPE_KEY, "") : "";
    engine::Log::Info("LoginType: " + lastLoginType);
    // 6. the next step of the trace
    AddStep("3");
    // 7. the game-services sign-in
    TryToLoginWithGoogle();
}

void AppManager::TryToLoginWithGoogle() {
    // 1. the step of the trace
    AddStep("G");
    // 2. the game services sign in (none: the guest sign-in)
    GPGSManager* gpgs = GPGSManager::Instance();
    if (!gpgs) {
        TryToLoginWithGuest();
        return;
    }
    gpgs->GPGSActivate();
    engine::Ref<AppManager> self(this);
    gpgs->GPGSLogin([self](bool success) {
        if (!self) return;
        // 3. The account's code and name, then the backend with that account.
        const IGameServicesProvider* services = GPGSManager::Provider();
        const std::string serverAuthCode = services ? services->GetServerAuthCode() : "";
        const std::string displayName = services ? services->GetUserDisplayName() : "";
        if (UserInfo* user = UserInfo::Instance()) user->DisplayID = displayName;
        if (!success) {
            self->TryToLoginWithGuest();
            return;
        }
        NetworkManager::LoginWithGoogle(serverAuthCode, displayName, [self](const std::string& result) {
            if (!self) return;
            // 4. the backend refused the account: the guest sign-in
            if (result != NetworkManager::RESULT_SUCCESS) {
                self->TryToLoginWithGuest();
                return;
            }
            if (engine::Prefs* p = engine::Prefs::Current()) {
                p->SetString(LOGIN_TYPE_KEY, LOGIN_TYPE_SOCIAL);
                p->Save();
            }
            self->SucceedLogin();
        });
    });
}

void AppManager::TryToLoginWithGuest() {
    // 1. the step of the trace
    AddStep("g");
    // 2. and 3. the guest sign-in; refused, the game plays on the local profile
    engine::Ref<AppManager> self(this);
    NetworkManager::LoginWithGuest([self](const std::string& result) {
        if (!self) return;
        if (result != NetworkManager::RESULT_SUCCESS) {
            self->LoginedLocal();
            return;
        }
        if (engine::Prefs* p = engine::Prefs::Current()) {
            p->SetString(LOGIN_TYPE_KEY, LOGIN_TYPE_GUEST);
            p->Save();
        }
        self->SucceedLogin();
    });
}

bool AppManager::TryParseVersion(const std::string& text, double& value) {
    // Digits with at most one decimal point, nothing else.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

void AppManager::SucceedLogin() {
    // 1. the step of the trace
    AddStep("_S");
    // 2. the home character
    ActivateCharacter();
    // 3. The backend's balance and boosters.
    ShowProfileOnHome();
    // 4. The profile from the backend becomes the local save.
    UserInfo* user = UserInfo::Instance();
    if (user) user->SaveToLocal();
    // 5. An app older than the backend accepts can only go to the store page.
    const engine::Platform* platform = engine::Platform::Current();
    const NetworkManager* network = NetworkManager::Instance();
    double appVersion = 0, minVersion = 0;
    if (platform && network && TryParseVersion(platform->AppVersion(), appVersion) &&
        TryParseVersion(network->MinServerAppVersion(), minVersion) && minVersion > appVersion) {
        UIManager_Overlay::ShowMessageBoxUI(
            engine::Localization::Term("Common/알림"), engine::Localization::Term("Message/0"),
            engine::Localization::Term("Common/업데이트"), [] { UrlOpener::Open(GameSettingManager::StorePageUrl()); });
    }
    // 6. The equipped item changed elsewhere: the home character's projectiles follow.
    GameManager* gm = GameManager::Instance();
    if (Character_v2* character = gm ? gm->Character.Get() : nullptr; character && user) {
        const auto& held = character->Projectiles();
        if (!held.empty() && held.front() && held.front()->TemplateKey() != user->CurEquipedProjectileID())
            character->ReadyProjectiles(4);
    }
    // 7. the screen lock goes
    UIManager_Overlay::HideScreenLockUI();
}

void AppManager::LoginedLocal() {
    // 1. the step of the trace
    AddStep("L");
    // 2. The local profile as loaded at start. The first projectile is always
    // owned, as a sign-in makes it: without one a new player would see the item
    // they fire as locked and could pay to unlock it.
    if (UserInfo* user = UserInfo::Instance(); user && user->IsLockedItem("PROJ_1"))
        user->AddProjectileItemInfo("PROJ_1", false);
    ShowProfileOnHome();
    // 3. the screen lock goes
    UIManager_Overlay::HideScreenLockUI();
}

void AppManager::Update() {
    MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI();
    UIManager_Overlay* overlay = UIManagerBase::GetManager<UIManager_Overlay>();
    const ScreenLockUI* lock = overlay ? overlay->ScreenLockUI() : nullptr;
    const GameManager* gm = GameManager::Instance();
    if (!box || box->isOpened() || (lock && lock->isOpened()) || (gm && gm->IsPlaying)) return;
    const std::string notice = NetworkManager::TakeNotice();
    if (notice.empty()) return;
    UIManager_Overlay::ShowMessageBoxUI(engine::Localization::Term("Common/알림"), engine::Localization::Term(notice),
                                        engine::Localization::Term("Common/확인"), [] {
                                            if (MessageBoxUI* b = UIManager_Overlay::GetMessageBoxUI()) b->Close();
                                        });
}

void AppManager::OnDestroy() {
    if (!m_registered) return;  // a second root that destroyed itself owns nothing
    // 1. the audio player lets the sound switches go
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
    // 3. the application is down
    m_isInitialized = false;
}

}  // namespace quorvane
