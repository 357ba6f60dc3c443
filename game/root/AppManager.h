// The application root: a component singleton that exists once in the game's
// scene. Creating it brings the whole game up (the plain singletons in their
// fixed order); destroying it at the end of the run tears them down in reverse.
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

    // The plain singletons in the order they were created and destroyed this
    // run ("+UserInfo", "-UserInfo"), for diagnostics and tests.
    static const std::vector<std::string>& LifecycleTrace();
    // What the last teardown could not save (the profile, the sound switches),
    // one line each; empty when everything was written.
    static const std::vector<std::string>& TeardownProblems();
    static void ClearTeardownProblems();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string m_curStep;
    bool m_isInitialized = false;
    bool m_registered = false;
};

}  // namespace quorvane
