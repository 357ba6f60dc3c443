/*
 * Records a game as its starting values plus the input given to it, and plays it back by giving
 * the real game the same start and input. OnInput, OnLateFrame and OnRender note or repeat events
 * at the same frame and phase. Calls from the game mark its start and end, and checkpoints at
 * stage ends show where a playback departs from its recording. Play only queues a replay; a later
 * step starts it, and EndPlayback leaves the tidying to OnLateFrame. The player's profile and
 * prefs are put aside meanwhile and returned by LeaveSandbox.
 */
#include "game/replay/ReplaySystem.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UISystem.h"
#include "game/core/GameSettingManager.h"
#include "game/data/DataManager.h"
#include "game/data/ResourceManager.h"
#include "game/gameplay/Boss_v2.h"
#include "game/gameplay/Character_v2.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Monster_v2.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "game/replay/DesignerDataDigest.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/StateDigest.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

namespace {

// The system in use, through which the static functions and the seams reach it. When it is null
// they do nothing, or answer false or empty.
ReplaySystem* g_current = nullptr;

// The names of the object and its parents, from its root: "GameUI/UIManager_Game/IngameContinueUI/continueBtn".
std::string PathOf(engine::GameObject* object) {
    std::string path;
    for (engine::GameObject* o = object; o; o = o->Parent()) path = o->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// The first object in hierarchy order at that full path that is active and takes clicks.
engine::GameObject* ActiveButtonAt(engine::GameObject* object, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    if (object->name() != head) return nullptr;
    if (slash == std::string_view::npos)
        return object->activeInHierarchy() && engine::HasEventHandler<engine::IPointerClickHandler>(object) ? object
                                                                                                            : nullptr;
    const std::string_view rest = path.substr(slash + 1);
    // A child that fails does not end the search, so when two siblings share a name and the first
    // is hidden, the second is still found.
    for (size_t i = 0; i < object->ChildCount(); ++i)
        if (engine::GameObject* found = ActiveButtonAt(object->Child(i), rest)) return found;
    return nullptr;
}

bool IsOpen(const UIBase* panel) { return panel && panel->isOpened(); }

IGameScreen* GameUI() { return GameManager::GameUI(); }

}  // namespace

// Hooks itself into the game, the network side and the UI. The overrides are noted now because
// DataDigest may be computed much later, when others could be in force. The click observer goes
// through g_current and not through this, so it does nothing once the system is gone.
ReplaySystem::ReplaySystem() {
    g_current = this;
    GameManager::SetRecorder(&m_seams);
    NetworkManager::SetReplays(&m_seams);
    m_store = engine::ResourceStore::Current();
    m_overridesAtStart = GameSettingManager::OverridesInForce();
    engine::UISystem::SetClickObserver([](engine::GameObject* button) {
        if (g_current) g_current->RecordClick(button);
    });
}

uint64_t ReplaySystem::DataDigest() const {
    if (!m_dataDigest) m_dataDigest = m_store ? DesignerDataDigest::Compute(*m_store, m_overridesAtStart) : 0;
    return *m_dataDigest;
}

// Takes back only the hooks that are still its own, so that if another system has been created
// since, that one stays connected.
ReplaySystem::~ReplaySystem() {
    if (g_current == this) {
        g_current = nullptr;
        engine::UISystem::SetClickObserver({});
    }
    if (GameManager::Recorder() == &m_seams) GameManager::SetRecorder(nullptr);
    if (NetworkManager::Replays() == &m_seams) NetworkManager::SetReplays(nullptr);
}

ReplaySystem* ReplaySystem::Current() { return g_current; }

// --- the seams -------------------------------------------------------------------------

void ReplaySystem::Seams::OnGameStarted(const std::string& gameId) { ReplaySystem::OnGameStarted(gameId); }

bool ReplaySystem::Seams::OnGameEnded(GameEnd end) { return ReplaySystem::OnGameEnded(end); }

bool ReplaySystem::Seams::IsPlayingBack() const { return ReplaySystem::IsPlayingBack(); }

// Answers only for the game finished last: m_last holds one recording, so another game's id gives
// an empty string.
std::string ReplaySystem::Seams::ReplayOf(const std::string& gameId) const {
    if (!g_current) return "";
    const std::optional<Replay>& last = g_current->LastRecorded();
    return last && last->gameId == gameId ? last->ToBase64() : "";
}

// m_endPending counts too. After EndPlayback the state already says how it ended, but the watched
// game still stands until the next OnLateFrame; until then live input must stay blocked and
// nothing may be recorded.
bool ReplaySystem::IsPlayingBack() {
    return g_current && (g_current->m_status.state == Playback::Waiting ||
                         g_current->m_status.state == Playback::Playing || g_current->m_endPending);
}

// --- where in the frame -----------------------------------------------------------

ReplayPhase ReplaySystem::CurrentPhase() const {
    // Each mark is the frame in which that step of this system last ran. End is tested first,
    // because after OnRender the other two marks equal the frame as well. A click handled before
    // OnInput is Input, one made by a tween after it is Late.
    const uint64_t frame = engine::Time::frameCount();
    if (m_endFrame == frame) return ReplayPhase::End;
    // After this system's input step (the frame's steps, its tweens, the server's
    // answers, the built-in player): late in the frame.
    if (m_lateFrame == frame || m_inputFrame == frame) return ReplayPhase::Late;
    return ReplayPhase::Input;
}

// The start is frame 0: in a game begun at frame count 500, a click at 742 is noted as 242.
// Recording and playback can thus begin at different counts.
uint32_t ReplaySystem::FrameSinceStart() const {
    return static_cast<uint32_t>(engine::Time::frameCount() - m_startFrame);
}

// --- recording ----------------------------------------------------------------------

void ReplaySystem::OnGameStarted(const std::string& gameId) {
    ReplaySystem* self = g_current;
    if (!self) return;
    // Tested before IsPlayingBack, which is true here as well and would return with frame 0 still
    // unset.
    if (self->m_status.state == Playback::Playing) {
        // The playback's own start (StartPlayback): frames count from here.
        self->m_startFrame = engine::Time::frameCount();
        // -1 makes the next ObserveStages take the current level as its starting point without a
        // checkpoint. The game-over count starts from its present value, so earlier ones are not
        // noted either.
        self->m_seenStage = -1;
        if (GameManager* gm = GameManager::Instance()) self->m_seenGameOvers = gm->GameOverCount();
        return;
    }
    if (IsPlayingBack() || !self->m_recordingOn) return;
    self->RecordStart(gameId);
}

// Takes down what StartPlayback and EnterSandbox later put back. A new value that affects how a
// game runs has to be noted here and set there, or the playback departs from the recording.
// Without a game or a loaded profile nothing is recorded.
void ReplaySystem::RecordStart(const std::string& gameId) {
    GameManager* gm = GameManager::Instance();
    UserInfo* user = UserInfo::Instance();
    if (!gm || !user || !user->data) return;
    Replay r;
    r.gameId = gameId;
    r.mode = gm->CurGameMode;
    if (r.mode == EGameMode::Challenge) {
        r.challengeId = gm->CurChallengeId;
        r.setIdx = gm->CurChallengeSetIdx;
    }
    r.randomAtStart = engine::Random::State();
    r.effectsAtStart = engine::ParticleSystem::SeedStream();
    r.startPhase = CurrentPhase();
    if (engine::Engine* engine = engine::Engine::Current()) r.fixedAccumulator = engine->FixedAccumulator();
    r.timeScale = engine::Time::timeScale();
    r.bulletCount = gm->CurBulletCount;
    r.normalLookIdx = gm->CurNormalStageBossTemplateKeyIdx;
    r.profile.level = user->CurLevel();
    r.profile.exp = user->CurExp();
    r.profile.equippedItem = user->CurEquipedProjectileID();
    r.profile.tutorialFlag = static_cast<int32_t>(user->TutorialFlag());
    ExpBoosterInfo booster;
    if (user->TryGetExpBoosterInfo(0, booster)) r.profile.boosterRatio = booster.incExpRatio;
    r.dataDigest = DataDigest();
    if (engine::Platform* platform = engine::Platform::Current()) r.buildVersion = platform->AppVersion();
    r.recordedAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A start while a game is recorded (a second tap on start) replaces that game.
    m_rec = std::move(r);
    m_startFrame = engine::Time::frameCount();
    // Asks the next of the three steps to take the random state a second time, along with the
    // phase it was taken in.
    m_awaitAfterStart = true;
    m_seenStage = -1;
    m_seenGameOvers = gm->GameOverCount();
}

// Clicks during a playback are left out. The event holds a number into the recording's list of
// button paths, which a playback looks up again in the scene.
void ReplaySystem::RecordClick(engine::GameObject* button) {
    if (!m_rec || IsPlayingBack() || !button) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Click;
    e.frame = FrameSinceStart();
    e.phase = CurrentPhase();
    e.button = m_rec->ButtonIndex(PathOf(button));
    m_rec->events.push_back(e);
}

// Finds stage ends by comparing the game with what was last seen. Going from stage 3 to 4 notes
// stage 3 as cleared; a changed game-over count notes the current stage as lost. Recording and
// playback both call this in OnLateFrame and at the game's end, so that frames and digests are
// taken at like moments and can be compared.
void ReplaySystem::ObserveStages(std::vector<ReplayCheckpoint>& into) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    auto checkpoint = [&](int stage, bool cleared) {
        ReplayCheckpoint c;
        c.frame = FrameSinceStart();
        c.stage = stage;
        c.cleared = cleared;
        c.score = gm->CurScore;
        c.coin = gm->CurTakeGold;
        c.digest = StateDigest::Compute();
        into.push_back(c);
    };
    if (m_seenStage < 0) m_seenStage = gm->StageLevel;
    // A new stage level: the stage before it was won (a continue replays the lost level).
    if (gm->StageLevel != m_seenStage) {
        checkpoint(m_seenStage, true);
        m_seenStage = gm->StageLevel;
    }
    if (gm->GameOverCount() != m_seenGameOvers) {
        checkpoint(gm->StageLevel, false);
        m_seenGameOvers = gm->GameOverCount();
    }
}

// Returns true when the end belonged to a playback and false otherwise, so that the caller can
// tell a watched game from the player's own. In a playback it compares the last checkpoints and
// then the final result; a recording goes on to FinishRecording.
bool ReplaySystem::OnGameEnded(ReplayResult::End end) {
    ReplaySystem* self = g_current;
    if (!self) return false;
    if (self->m_status.state == Playback::Playing) {
        GameManager* gm = GameManager::Instance();
        UserInfo* user = UserInfo::Instance();
        self->ObserveStages(self->m_played);
        // A won last stage brings no new level for ObserveStages to notice, so its checkpoint is
        // added by hand, as FinishRecording does.
        if (end == ReplayResult::End::SetCleared && gm) {
            ReplayCheckpoint c;
            c.frame = self->FrameSinceStart();
            c.stage = gm->StageLevel;
            c.cleared = true;
            c.score = gm->CurScore;
            c.coin = gm->CurTakeGold;
            c.digest = StateDigest::Compute();
            self->m_played.push_back(c);
        }
        self->CompareNewCheckpoints();
        // A stage already differed and EndPlayback has given the reason; the final comparison must
        // not replace it.
        if (self->m_status.state != Playback::Playing) return true;
        ReplayResult played;
        played.end = end;
        played.frame = self->FrameSinceStart();
        if (gm) {
            played.stage = gm->StageLevel;
            played.score = gm->CurScore;
            played.coin = gm->CurTakeGold;
            played.bossIds = gm->ClearedBossIds;
        }
        if (user && user->data) {
            played.level = user->CurLevel();
            played.exp = user->CurExp();
        }
        self->m_status.played = played;
        const ReplayResult& recorded = self->m_play->result;
        std::string difference;
        auto number = [](int v) { return std::to_string(v); };
        // The first mismatch in this order is the one reported. Too few checkpoints are found
        // here; too many have already been caught by CompareNewCheckpoints.
        if (self->m_play->checkpoints.size() > self->m_played.size())
            difference = "the game ended at frame " + number(static_cast<int>(played.frame)) + " after " +
                         number(static_cast<int>(self->m_played.size())) + " stages; the recording has " +
                         number(static_cast<int>(self->m_play->checkpoints.size()));
        else if (played.frame != recorded.frame)
            difference = "the game ended at frame " + number(static_cast<int>(played.frame)) +
                         "; the recording ends at frame " + number(static_cast<int>(recorded.frame));
        else if (played.end != recorded.end)
            difference = played.end == ReplayResult::End::SetCleared
                             ? "the stage set was cleared; the recording lost it"
                             : "the game was lost; the recording cleared its stage set";
        else if (played.stage != recorded.stage)
            difference = "the game reached stage " + number(played.stage) + "; the recording " + number(recorded.stage);
        else if (played.score != recorded.score)
            difference = "the game scored " + number(played.score) + "; the recording " + number(recorded.score);
        else if (played.coin != recorded.coin)
            difference = "the game took " + number(played.coin) + " coins; the recording " + number(recorded.coin);
        else if (played.bossIds != recorded.bossIds) difference = "the game cleared other bosses than the recording";
        else if (played.level != recorded.level || played.exp != recorded.exp)
            difference = "the game left the player at level " + number(played.level) + " with " + number(played.exp) +
                         " experience; the recording at level " + number(recorded.level) + " with " +
                         number(recorded.exp);
        self->EndPlayback(difference.empty() ? Playback::Matched : Playback::Differed, difference);
        return true;
    }
    if (self->m_rec) self->FinishRecording(end);
    return false;
}

// Completes m_rec, which must hold a recording, makes it the last one and stores it if storing is
// on. Even when it is not stored, m_last still offers it to ReplayOf.
void ReplaySystem::FinishRecording(ReplayResult::End end) {
    GameManager* gm = GameManager::Instance();
    UserInfo* user = UserInfo::Instance();
    if (!gm) return;
    ObserveStages(m_rec->checkpoints);
    ReplayResult& r = m_rec->result;
    if (end == ReplayResult::End::SetCleared) {
        ReplayCheckpoint c;
        c.frame = FrameSinceStart();
        c.stage = gm->StageLevel;
        c.cleared = true;
        c.score = gm->CurScore;
        c.coin = gm->CurTakeGold;
        c.digest = StateDigest::Compute();
        m_rec->checkpoints.push_back(c);
    }
    r.end = end;
    r.frame = FrameSinceStart();
    r.stage = gm->StageLevel;
    r.score = gm->CurScore;
    r.coin = gm->CurTakeGold;
    r.bossIds = gm->ClearedBossIds;
    if (user && user->data) {
        r.level = user->CurLevel();
        r.exp = user->CurExp();
    }
    m_last = std::move(m_rec);
    // Moving from an optional leaves it holding a moved-from value, so without the reset the
    // system would go on as if still recording.
    m_rec.reset();
    m_lastFile.clear();
    engine::Prefs* prefs = engine::Prefs::Current();
    if (!m_storingOn || !prefs || prefs->DataDir().empty()) return;
    std::string error;
    if (auto file = ReplayStore(prefs->DataDir()).Save(*m_last, &error)) m_lastFile = *file;
    else engine::ReportProblem("the replay of this game could not be kept: " + error);
}

// --- playing back -------------------------------------------------------------------

bool ReplaySystem::Play(Replay replay, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (IsPlayingBack()) return refuse("a replay is already playing");
    if (replay.dataDigest != DataDigest())
        return refuse("this replay was recorded with other designer data than this build has (" +
                      StateDigest::Hex(replay.dataDigest) + ", here " + StateDigest::Hex(DataDigest()) +
                      "), so it would play a different game");
    DataManager* data = DataManager::Instance();
    if (replay.mode == EGameMode::Challenge && (!data || !data->challengeDatas().Find(replay.challengeId)))
        return refuse("the replay's challenge \"" + replay.challengeId + "\" is not in this build's data");
    if (!data || !data->ItemInfos().ContainsKey(replay.profile.equippedItem))
        return refuse("the replay's projectile item \"" + replay.profile.equippedItem +
                      "\" is not in this build's data");
    if (!GameManager::Instance() || !UserInfo::Instance()) return refuse("the game is not running");
    if (const IGameScreen* ui = GameUI(); ui && ui->CurrentGameUIMode() == EGameUIMode::Ingame)
        return refuse("a game is being played; a replay plays from the home or the result screen");
    m_status = {};
    m_status.state = Playback::Waiting;
    // Taken from the replay before it is moved into m_play below.
    m_status.lastFrame = replay.result.frame;
    m_status.description = replay.Describe();
    m_play = std::move(replay);
    m_nextEvent = 0;
    m_played.clear();
    m_comparedCheckpoints = 0;
    m_endPending = false;
    // A game being recorded is abandoned: the player left it to watch.
    m_rec.reset();
    return true;
}

// Does nothing once a playback has ended, so that its result is not overwritten with Stopped.
void ReplaySystem::Stop() {
    if (m_status.state == Playback::Waiting || m_status.state == Playback::Playing) EndPlayback(Playback::Stopped, "");
}

void ReplaySystem::OnLiveBackKey() {
    if (backKeyStops) Stop();
}

// Asked in each frame while a replay waits, so a message box or an open panel delays the start and
// does not cancel it. A missing overlay does not delay it.
bool ReplaySystem::ReadyToStart() const {
    GameManager* gm = GameManager::Instance();
    IGameScreen* ui = GameUI();
    // Home or the result screen (where a game still counts as playing until the player leaves it).
    if (!gm || !ui || ui->CurrentGameUIMode() == EGameUIMode::Ingame) return false;
    UIManager_Overlay* overlay = UIManagerBase::GetManager<UIManager_Overlay>();
    if (overlay && (IsOpen(overlay->ScreenLockUI()) || IsOpen(overlay->MsgBoxUI()))) return false;
    return !IsOpen(ui->NewItemUI()) && !IsOpen(ui->NewLevelEffectUI()) && !IsOpen(ui->TutorialUI());
}

// Puts the player's values aside, then gives the game the recorded player's profile. The order
// matters: the saved values must be complete before the setters below change anything. Saves of
// the prefs are held from here until LeaveSandbox.
void ReplaySystem::EnterSandbox() {
    Saved saved;
    UserInfo* user = UserInfo::Instance();
    GameManager* gm = GameManager::Instance();
    engine::Prefs* prefs = engine::Prefs::Current();
    if (user) {
        saved.profile = user->data;
        saved.newItems = user->NewItems;
    }
    if (gm) saved.maxScore = gm->MaxScore;
    if (prefs) {
        saved.prefs = prefs->AllValues();
        // An earlier hold is remembered, so that leaving does not release one set elsewhere.
        saved.prefsHeld = prefs->SavesHeld();
        prefs->SetSavesHeld(true);
    }
    m_saved = std::move(saved);
    if (!user || !m_play) return;
    const ReplayProfile& p = m_play->profile;
    user->SetCurLevel(p.level);
    user->SetCurExp(p.exp);
    user->SetCurEquipedProjectileID(p.equippedItem);
    user->SetTutorialFlag(static_cast<ETutorialFlag>(p.tutorialFlag));
    // The list is replaced even when empty: a booster the player owns now must not add experience
    // to a game recorded without one.
    std::vector<ExpBoosterInfo> boosters;
    if (p.boosterRatio > 0) {
        ExpBoosterInfo booster;
        booster.incExpRatio = p.boosterRatio;
        boosters.push_back(booster);
    }
    user->SetExpBoosterInfos(boosters);
    user->NewItems.clear();
}

// Undoes EnterSandbox. Without saved values it does nothing, and dropping them at the end keeps a
// second call from restoring old values again.
void ReplaySystem::LeaveSandbox() {
    if (!m_saved) return;
    UserInfo* user = UserInfo::Instance();
    GameManager* gm = GameManager::Instance();
    engine::Prefs* prefs = engine::Prefs::Current();
    if (user) {
        // Read before the profile changes back, to tell below whether the equipped item changes
        // with it.
        const std::string watched = user->data ? user->CurEquipedProjectileID() : std::string();
        user->data = m_saved->profile;
        user->NewItems = m_saved->newItems;
        if (user->data && user->CurEquipedProjectileID() != watched)
            user->SetCurEquipedProjectileID(user->CurEquipedProjectileID());  // tells the screens
    }
    if (gm) gm->MaxScore = m_saved->maxScore;
    if (prefs) {
        // Values first, then the hold: the other way round, the watched game's values could be
        // saved.
        prefs->Restore(m_saved->prefs);
        prefs->SetSavesHeld(m_saved->prefsHeld);
    }
    m_saved.reset();
    if (user && user->data) UserInfo::CoinTotalSettled().Invoke(user->Coin());
}

// Sets up the recorded start and then starts a real game. If the game or the engine is missing,
// the state stays Waiting and the next frame tries again.
void ReplaySystem::StartPlayback() {
    GameManager* gm = GameManager::Instance();
    engine::Engine* engine = engine::Engine::Current();
    if (!gm || !engine || !m_play) return;
    EnterSandbox();
    engine::Random::SetState(m_play->randomAtStart);
    engine::ParticleSystem::SetSeedStream(m_play->effectsAtStart);
    engine->SetFixedAccumulator(m_play->fixedAccumulator);
    engine::Time::SetTimeScale(m_play->timeScale);
    gm->CurBulletCount = m_play->bulletCount;
    gm->CurNormalStageBossTemplateKeyIdx = m_play->normalLookIdx;
    // Must be Playing before the start calls below: OnGameStarted sets frame 0 for a playback only
    // in this state.
    m_status.state = Playback::Playing;
    m_awaitAfterStart = true;
    if (m_play->mode == EGameMode::Challenge) {
        // Play checks that the challenge exists but not its set, so a missing set shows here. The
        // message counts sets from 1: setIdx 2 is reported as set 3.
        if (!gm->StartChallengeGame(m_play->challengeId, m_play->setIdx))
            EndPlayback(Playback::Differed, "the challenge \"" + m_play->challengeId + "\" has no set " +
                                                std::to_string(m_play->setIdx + 1) + " in this build's data");
    } else {
        gm->StartClassicGame();
    }
}

// Performs the events due at this frame and phase, in recorded order from m_nextEvent on. Clicks
// go out at once; taps and the back key are collected and applied together at the end. A click can
// end the playback, so the loop tests the state before each event.
void ReplaySystem::PerformEvents(ReplayPhase phase) {
    if (m_status.state != Playback::Playing || !m_play) return;
    const uint32_t now = FrameSinceStart();
    m_status.frame = now;
    engine::Input::FrameInput input;
    bool anyInput = false;
    const std::vector<ReplayEvent>& events = m_play->events;
    while (m_nextEvent < events.size() && m_status.state == Playback::Playing) {
        const ReplayEvent& e = events[m_nextEvent];
        // Events are taken strictly in order, so one left behind would block those after it. If an
        // event of frame 10 is still open at frame 11, its moment cannot come again and the
        // playback has departed.
        if (e.frame < now) {
            EndPlayback(Playback::Differed, "the recorded input at frame " + std::to_string(e.frame) +
                                                " came after its moment (the game ran differently before it)");
            return;
        }
        // Taps and the back key are recorded in OnInput and so belong to Input; a click carries
        // its own phase.
        const ReplayPhase at = e.kind == ReplayEvent::Kind::Click ? e.phase : ReplayPhase::Input;
        if (e.frame != now || at != phase) break;
        ++m_nextEvent;
        switch (e.kind) {
            case ReplayEvent::Kind::Tap:
                input.down = input.up = true;
                anyInput = true;
                break;
            case ReplayEvent::Kind::Back:
                input.back = true;
                anyInput = true;
                break;
            case ReplayEvent::Kind::Click: Click(m_play->buttons[e.button]); break;
        }
    }
    // A tap the UI did not take reaches the field (and the back key the game),
    // after the UI's input step, as the recording noted them.
    if (anyInput) engine::Input::Apply(input);
}

// Looks for the button in the scene as it is now, root by root. Not finding it active is a
// difference in itself, since the recorded player could click there.
void ReplaySystem::Click(const std::string& path) {
    engine::Scene* scene = engine::Scene::Current();
    engine::GameObject* button = nullptr;
    if (scene)
        for (engine::GameObject* root : scene->Roots())
            if ((button = ActiveButtonAt(root, path))) break;
    if (!button) {
        EndPlayback(Playback::Differed, "at frame " + std::to_string(FrameSinceStart()) + " the recording clicks " +
                                            path + ", which is not there to click here");
        return;
    }
    engine::UISystem::Click(button);
}

// Goes on from m_comparedCheckpoints, so each pair is compared once however often this is called.
// It stops at the first difference.
void ReplaySystem::CompareNewCheckpoints() {
    if (!m_play) return;
    const auto& recorded = m_play->checkpoints;
    while (m_comparedCheckpoints < m_played.size() && m_status.state == Playback::Playing) {
        const ReplayCheckpoint& here = m_played[m_comparedCheckpoints];
        if (m_comparedCheckpoints >= recorded.size()) {
            EndPlayback(Playback::Differed, "stage " + std::to_string(here.stage) + " ended at frame " +
                                                std::to_string(here.frame) + "; the recording has no more stages");
            return;
        }
        const ReplayCheckpoint& was = recorded[m_comparedCheckpoints];
        // A continue can make one stage end twice, so the text also gives the ordinal. With stages
        // 1 and 2 won, 3 lost and then 3 won, stage 3 is stage end 3 and again 4.
        const std::string what = "stage " + std::to_string(was.stage) + " (the recording's stage end " +
                                 std::to_string(m_comparedCheckpoints + 1) + ")";
        std::string difference;
        // The plain values come before the digest, which shows that the states differ but not in
        // what.
        if (here.stage != was.stage)
            difference = "stage " + std::to_string(here.stage) + " ended where the recording ends stage " +
                         std::to_string(was.stage);
        else if (here.cleared != was.cleared)
            difference =
                what + (here.cleared ? " was cleared; the recording lost it" : " was lost; the recording cleared it");
        else if (here.frame != was.frame)
            difference = what + " ended at frame " + std::to_string(here.frame) + "; the recording at frame " +
                         std::to_string(was.frame);
        else if (here.score != was.score)
            difference = what + " ended with score " + std::to_string(here.score) + "; the recording with " +
                         std::to_string(was.score);
        else if (here.coin != was.coin)
            difference = what + " ended with " + std::to_string(here.coin) + " coins; the recording with " +
                         std::to_string(was.coin);
        else if (here.digest != was.digest)
            difference = what + " ended in another state (digest " + StateDigest::Hex(here.digest) +
                         ", the recording " + StateDigest::Hex(was.digest) + ")";
        ++m_comparedCheckpoints;
        if (!difference.empty()) EndPlayback(Playback::Differed, difference);
    }
}

// Settles the outcome but destroys nothing. The caller may be in the midst of PerformEvents, still
// using m_play and its events, so these stay until OnLateFrame sees m_endPending.
void ReplaySystem::EndPlayback(Playback state, const std::string& difference) {
    // A replay still Waiting has no start frame of its own to count from.
    if (m_status.state == Playback::Playing) m_status.frame = FrameSinceStart();
    m_status.state = state;
    m_status.difference = difference;
    // The game is tidied away at the next step, outside whatever called.
    m_endPending = true;
}

namespace {

// Leaves whatever the watched game was doing and goes home.
void TidyAwayGame() {
    GameManager* gm = GameManager::Instance();
    engine::Time::SetTimeScale(1);
    if (!gm) return;
    // Routines are stopped before boss and monster go, so that none carries on with objects being
    // destroyed.
    gm->StopAllRoutines();
    if (Boss_v2* boss = gm->CurBoss()) boss->DestroySelf();
    if (Monster_v2* monster = gm->CurMonster()) monster->DestroySelf();
    gm->isLocked = false;
    if (Character_v2* character = gm->Character.Get()) character->IsLocked = false;
    if (IGameScreen* ui = GameUI()) {
        if (TutorialPanel* t = ui->TutorialUI()) t->Close();
        if (NewLevelPanel* n = ui->NewLevelEffectUI()) n->Close();
        if (EffectChancePanel* e = ui->EffectChanceUI()) e->Close();
        if (NewItemPanel* n = ui->NewItemUI()) n->Close();
        if (ContinuePanel* c = ui->IngameContinueUI()) c->Close();
    }
    if (MessageBoxUI* box = UIManager_Overlay::GetMessageBoxUI()) box->Close();
    UIManager_Overlay::HideScreenLockUI();
    gm->FinishGame();
}

}  // namespace

// Starts a waiting replay, takes or sets the random state after a start, then repeats or records
// input, in that order. The frame mark is set first, so what happens later in the frame counts as
// Late.
void ReplaySystem::OnInput() {
    m_inputFrame = engine::Time::frameCount();
    if (m_status.state == Playback::Waiting && m_play && m_play->startPhase == ReplayPhase::Input && ReadyToStart())
        StartPlayback();
    // The first step after a start takes the random state again and notes which step it was; the
    // playback sets it in the same one. A game started between OnLateFrame and OnRender has start
    // phase Late but after-start phase End. Draws made between the start and this point thus
    // cannot shift the later ones.
    if (m_awaitAfterStart && (m_rec || m_status.state == Playback::Playing)) {
        const ReplayPhase after = m_rec ? ReplayPhase::Input : m_play->afterStartPhase;
        if (after == ReplayPhase::Input) {
            if (m_rec) {
                m_rec->randomAfterStart = engine::Random::State();
                m_rec->afterStartPhase = ReplayPhase::Input;
            } else {
                engine::Random::SetState(m_play->randomAfterStart);
            }
            m_awaitAfterStart = false;
        }
    }
    if (m_status.state == Playback::Playing) {
        PerformEvents(ReplayPhase::Input);
        return;
    }
    if (!m_rec || IsPlayingBack()) return;
    // A touch that no panel took reaches the field: a tap of the game.
    const engine::UISystem* ui = engine::UISystem::Current();
    // A press over the UI is left out, because a button it clicks is recorded by RecordClick and
    // would otherwise count twice.
    if (engine::Input::PointerDown() && !(ui && ui->PointerOverUI()))
        m_rec->events.push_back({ReplayEvent::Kind::Tap, FrameSinceStart(), ReplayPhase::Input, 0});
    if (engine::Input::BackKeyDown())
        m_rec->events.push_back({ReplayEvent::Kind::Back, FrameSinceStart(), ReplayPhase::Input, 0});
}

// Finishes an ended playback, or else moves the running one or the recording on by a frame. An end
// declared further down in this step is dealt with in the next frame.
void ReplaySystem::OnLateFrame(float, float) {
    m_lateFrame = engine::Time::frameCount();
    if (m_endPending) {
        m_endPending = false;
        // A playback that never started has no game to tidy away.
        if (m_saved) {
            // Runs with the replay's values still in place, so that changes it makes to the
            // profile or the best score are replaced by the player's own right after.
            TidyAwayGame();
            LeaveSandbox();
        }
        m_play.reset();
        // Called last, with the player's values back and IsPlayingBack false.
        if (onPlaybackEnded) onPlaybackEnded(m_status);
        return;
    }
    if (m_status.state == Playback::Waiting && m_play && m_play->startPhase == ReplayPhase::Late && ReadyToStart())
        StartPlayback();
    if (m_awaitAfterStart && (m_rec || m_status.state == Playback::Playing)) {
        const ReplayPhase after = m_rec ? ReplayPhase::Late : m_play->afterStartPhase;
        if (after == ReplayPhase::Late) {
            if (m_rec) {
                m_rec->randomAfterStart = engine::Random::State();
                m_rec->afterStartPhase = ReplayPhase::Late;
            } else {
                engine::Random::SetState(m_play->randomAfterStart);
            }
            m_awaitAfterStart = false;
        }
    }
    if (m_status.state == Playback::Playing) {
        ObserveStages(m_played);
        CompareNewCheckpoints();
        // The end frame itself is still allowed: with a recorded end at 5000, the playback departs
        // at 5001. A game that ended in time has already left the Playing state through
        // OnGameEnded.
        if (m_status.state == Playback::Playing && FrameSinceStart() > m_play->result.frame)
            EndPlayback(Playback::Differed, "the recording ends at frame " + std::to_string(m_play->result.frame) +
                                                "; here the game goes on");
        PerformEvents(ReplayPhase::Late);
        return;
    }
    if (!m_rec) return;
    GameManager* gm = GameManager::Instance();
    // A game that went home without an end (a stage the data cannot build, a quit) is not kept.
    if (!gm || !gm->IsPlaying) {
        m_rec.reset();
        return;
    }
    // The same step as in a playback, or the frames of the checkpoints would not match.
    ObserveStages(m_rec->checkpoints);
}

// From this mark on, clicks and starts in the frame count as End. A game started after this step
// gets its second random state in the next frame's OnInput.
void ReplaySystem::OnRender() {
    m_endFrame = engine::Time::frameCount();
    if (m_status.state == Playback::Waiting && m_play && m_play->startPhase == ReplayPhase::End && ReadyToStart())
        StartPlayback();
    if (m_awaitAfterStart && (m_rec || m_status.state == Playback::Playing)) {
        const ReplayPhase after = m_rec ? ReplayPhase::End : m_play->afterStartPhase;
        if (after == ReplayPhase::End) {
            if (m_rec) {
                m_rec->randomAfterStart = engine::Random::State();
                m_rec->afterStartPhase = ReplayPhase::End;
            } else {
                engine::Random::SetState(m_play->randomAfterStart);
            }
            m_awaitAfterStart = false;
        }
    }
    if (m_status.state == Playback::Playing) PerformEvents(ReplayPhase::End);
    // The digest is worked out only when a callback is set.
    if (m_status.state == Playback::Playing && onPlaybackFrame)
        onPlaybackFrame(FrameSinceStart(), StateDigest::Compute());
}

void ReplaySystem::OnShutdown() {
    // The run ends mid-playback: the player's own values are back before the teardown saves them.
    if (m_saved) LeaveSandbox();
    // A recording cut short has no result and is dropped, not saved.
    m_rec.reset();
}

}  // namespace quorvane
