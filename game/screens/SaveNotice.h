// Tells the player, in the game's own message box, of the save problems the
// run has met (engine::Prefs::TellPlayer): a save that could not be written,
// saved data found damaged at start and what was kept where. Each is shown at
// a calm moment (no game in play, no screen lock, no other message box, for
// half a second), so it never interrupts play nor replaces another message; a
// box that another message replaces before the player saw it is shown again.
// An engine system: GameApp adds it to every run.
#pragma once
#include <string>

#include "engine/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"

namespace quorvane {

class UIManager_Overlay;

class SaveNotice : public engine::System {
public:
    static constexpr int kCalmFrames = 30;

    explicit SaveNotice(engine::Engine& engine) : m_engine(engine) {}

    // The message the player reads for `problem`, in the current language.
    static std::string MessageOf(const engine::SaveProblem& problem);
    // A path as the player reads it: the home folder written "~".
    static std::string Shown(const std::string& path);

    void OnLateFrame(float, float) override;

private:
    bool Calm();
    void Show(const engine::SaveProblem& problem);

    engine::Engine& m_engine;
    engine::Ref<UIManager_Overlay> m_overlay;
    int m_calmFrames = 0;
    bool m_showing = false;
    std::string m_shownMessage;
};

}  // namespace quorvane
