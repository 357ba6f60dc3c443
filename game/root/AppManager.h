// The application root: a component singleton that exists once in the game's
// scene. Creating it brings the whole game up (the plain singletons in their
// fixed order); destroying it at the end of the run tears them down in reverse.
// Its start step runs the login sequence behind the screen lock: the home
// screen with the local profile, the game-services sign-in, the backend
// sign-in with that account or as a guest, or else local play. CurStep is the
// trace of the steps taken ("13GgL" when nothing can sign in).
#pragma once
#include <string>
#include <vector>

#include "game/core/BaseSingleton.h"

namespace quorvane {

class AppManager : public BaseComponentSingleton<AppManager> {
public:
    static constexpr const char* LOGIN_TYPE_KEY = "LoginType";
    static constexpr const char* LOGIN_TYPE_SOCIAL = "Social";
    static constexpr const char* LOGIN_TYPE_GUEST = "Guest";

    bool IsInitialized() const { return m_isInitialized; }
    const std::string& CurStep() const { return m_curStep; }
    void SetCurStep(std::string step) { m_curStep = std::move(step); }
    // Every message the screen lock showed during the login sequence, in order.
    const std::vector<std::string>& CurStepHistory() const { return m_curStepHistory; }

    void TryToLoginWithGoogle();
    void TryToLoginWithGuest();
    void SucceedLogin();
    void LoginedLocal();

    // A version text read as a decimal number ("1.2"); false for anything else ("1.2.3").
    static bool TryParseVersion(const std::string& text, double& value);

    // The plain singletons in the order they were created and destroyed this
    // run ("+UserInfo", "-UserInfo"), for diagnostics and tests.
    static const std::vector<std::string>& LifecycleTrace();
    // What the last teardown could not save (the profile, the sound switches),
    // one line each; empty when everything was written.
    static const std::vector<std::string>& TeardownProblems();
    static void ClearTeardownProblems();

protected:
    void Awake() override;
    void Start() override;
    // What the backend client has to tell the player, one message at a time,
    // once nothing else is on the message box, the lock is down and no game is played.
    void Update() override;
    void OnDestroy() override;

private:
    // CurStep += marker, shown as the screen lock's message.
    void AddStep(const char* marker);
    // The coin display shows the profile's coins without animation; the booster button follows the profile.
    void ShowProfileOnHome();

    std::string m_curStep;
    std::vector<std::string> m_curStepHistory;
    bool m_isInitialized = false;
    bool m_registered = false;
};

}  // namespace quorvane
