/*
 * Late in each frame, looks for a save problem the player has not been told of and puts it in the
 * overlay's message box once the game has been calm for kCalmFrames frames in a row. OnLateFrame
 * has two states: while m_showing is set it watches its box, otherwise it counts calm frames and
 * hands the next problem to Show. Told is called only once the box is confirmed or found closed,
 * so a replaced message stays pending.
 */
#include "game/screens/SaveNotice.h"

#include <cstdlib>
#include <filesystem>

#include "engine/localization/Localization.h"
#include "engine/ui/Label.h"
#include "game/gameplay/GameManager.h"
#include "game/ui/MessageBoxUI.h"
#include "game/ui/ScreenLockUI.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

using engine::Localization;
using engine::SaveProblem;

std::string SaveNotice::Shown(const std::string& path) {
    const char* home = std::getenv("HOME");
    const std::string h = home ? home : "";
    // The '/' test keeps a sibling folder from matching: with HOME "/home/u", "/home/u/x" becomes
    // "~/x" but "/home/u2/x" stays whole. An unset HOME or one of just "/" shortens nothing.
    if (h.size() > 1 && path.size() > h.size() && path.compare(0, h.size(), h) == 0 && path[h.size()] == '/')
        return "~" + path.substr(h.size());
    return path;
}

std::string SaveNotice::MessageOf(const SaveProblem& problem) {
    const std::string folder = Shown(std::filesystem::path(problem.save).parent_path().string());
    switch (problem.kind) {
        case SaveProblem::Kind::NotWritten:
            return Localization::Format(Localization::Term("Message/SaveNotWritten"),
                                        {Shown(problem.save), problem.reason});
        case SaveProblem::Kind::DamagedKept:
            return Localization::Format(Localization::Term("Message/SaveDamagedKept"),
                                        {folder, std::filesystem::path(problem.kept).filename().string()});
        case SaveProblem::Kind::DamagedLeft:
            return Localization::Format(Localization::Term("Message/SaveDamagedLeft"), {Shown(problem.save)});
    }
    return {};
}

bool SaveNotice::Calm() {
    // Looked up on first need; Show relies on it, as OnLateFrame runs Calm before Show.
    if (!m_overlay) m_overlay = UIManagerBase::GetManager<UIManager_Overlay>();
    const UIManager_Overlay* overlay = m_overlay.Get();
    const MessageBoxUI* box = overlay ? overlay->MsgBoxUI() : nullptr;
    const ScreenLockUI* lock = overlay ? overlay->ScreenLockUI() : nullptr;
    const GameManager* game = GameManager::Instance();
    // A missing box counts as not calm, so the problem waits; a missing lock or game does not hold
    // it back.
    return box && !box->isOpened() && !(lock && lock->isOpened()) && !(game && game->IsPlaying);
}

void SaveNotice::Show(const SaveProblem& problem) {
    MessageBoxUI* box = m_overlay ? m_overlay->MsgBoxUI() : nullptr;
    if (!box) return;
    // Kept so that OnLateFrame can tell this box from another message by comparing the label's
    // text.
    m_shownMessage = MessageOf(problem);
    m_showing = true;
    engine::Engine* engine = &m_engine;
    box->SetData(Localization::Term("Common/알림"), m_shownMessage, Localization::Term("Common/확인"), [this, engine] {
        engine->prefs().Told();
        // Cleared before the box closes; otherwise the next OnLateFrame would find it closed while
        // still showing and call Told again.
        m_showing = false;
        if (MessageBoxUI* b = m_overlay ? m_overlay->MsgBoxUI() : nullptr) b->Close();
    });
    box->Open();
}

void SaveNotice::OnLateFrame(float, float) {
    engine::Prefs& prefs = m_engine.prefs();
    if (m_showing) {
        MessageBoxUI* box = m_overlay ? m_overlay->MsgBoxUI() : nullptr;
        const engine::Label* text = box ? box->MessageTxt() : nullptr;
        if (box && box->isOpened() && text && text->text() == m_shownMessage) return;  // still ours
        // Closed while ours (the back key, the code): the player has read it.
        // Replaced by another message before that: shown again later.
        if (!(box && box->isOpened())) prefs.Told();
        m_showing = false;
        m_calmFrames = 0;
        return;
    }
    const SaveProblem* next = prefs.NextToTell();
    if (!next) return;
    // One frame that is not calm starts the count over.
    m_calmFrames = Calm() ? m_calmFrames + 1 : 0;
    if (m_calmFrames < kCalmFrames) return;
    m_calmFrames = 0;
    Show(*next);
}

}  // namespace quorvane
