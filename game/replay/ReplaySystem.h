// Records every game and plays replays back. An engine system of the run
// (GameApp adds it after the tweens, and ReplayInputGate before the UI):
//
// Recording: when GameManager starts a game (OnGameStarted) the system notes
// the random source, the fixed-step carry, the time scale, the projectile
// count and the profile values that shape play; each frame it notes the taps
// that reach the field and the back key (after the UI's input step), and every
// button clicked (through the UI's click observer), each with its frame since
// the start and its moment in the frame; it notes each stage as it ends. When
// the game ends (OnGameEnded) the replay is finished and written to the data
// directory (ReplayStore), and kept as LastRecorded for the result report.
//
// Playing back: Play takes a replay, checks that it was recorded with this
// designer data, and, once the game is ready (home or result screen, nothing
// locked, no game running), sets the recorded state and starts the game at
// the recorded moment of a frame; from then on it hands the game the recorded
// inputs at their frames, and no live input reaches it. The profile values of
// the replay stand in for the player's, stored preferences are not written and
// the game plays offline (IsPlayingBack); at the end everything of the player
// is put back and the home screen opens. Each stage's end is compared with the
// recording: the first difference ends the playback and is named.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/gameplay/GameRecorder.h"
#include "game/online/GameReplays.h"
#include "game/profile/UserData.h"
#include "game/replay/Replay.h"

namespace engine {
class ResourceStore;
}

namespace quorvane {

class ReplaySystem : public engine::System {
public:
    ReplaySystem();
    ~ReplaySystem() override;
    ReplaySystem(const ReplaySystem&) = delete;
    ReplaySystem& operator=(const ReplaySystem&) = delete;

    static ReplaySystem* Current();

    // --- the game's seams (GameManager) ---
    // A game has started (classic, or a challenge stage set); its random source
    // is as it will play. `gameId`: the game server's id of it ("" offline).
    static void OnGameStarted(const std::string& gameId = "");
    // The game has come to its end with its result. True while a replay plays
    // back: the game stops there and reports nothing.
    static bool OnGameEnded(ReplayResult::End end);
    // While a replay plays back the game is offline and stores nothing.
    static bool IsPlayingBack();

    // --- recording ---
    // On by default; off, no game is recorded (the server's checker).
    void SetRecording(bool on) { m_recordingOn = on; }
    // Off, finished games are not written to the data directory.
    void SetStoring(bool on) { m_storingOn = on; }
    bool IsRecording() const { return m_rec.has_value(); }
    // The last game recorded to its end, and the file it went to (empty when not stored).
    const std::optional<Replay>& LastRecorded() const { return m_last; }
    const std::filesystem::path& LastStoredFile() const { return m_lastFile; }

    // --- playing back ---
    enum class Playback { Idle, Waiting, Playing, Matched, Differed, Stopped };
    struct Status {
        Playback state = Playback::Idle;
        uint32_t frame = 0;       // frames played since the start
        uint32_t lastFrame = 0;   // the recording's end
        std::string difference;   // the first difference, when Differed
        ReplayResult played;      // what the game earned, when Matched
        std::string description;  // Replay::Describe of the replay
    };
    // Plays `replay` back from the next moment the game is ready. False with
    // `error` (and nothing started) when it was recorded with other designer
    // data, names a challenge or an item the data lacks, or a playback is on, or
    // a game is being played.
    bool Play(Replay replay, std::string* error);
    // Ends a playback early (the player stopped watching).
    void Stop();
    const Status& PlaybackStatus() const { return m_status; }
    // Called once a playback has ended (matched, differed or stopped).
    std::function<void(const Status&)> onPlaybackEnded;
    // Called at the end of every frame of a playback with its frame since the
    // start and the state digest then (to compare builds frame by frame).
    std::function<void(uint32_t frame, uint64_t digest)> onPlaybackFrame;
    // Whether the back key stops a playback (watching in the window); off for checks.
    bool backKeyStops = true;

    // The digest of the designer data of this run (DesignerDataDigest), with the
    // settings overrides in force when the system started. Worked out when first
    // asked for (a game recorded, a replay to play), not at every start.
    uint64_t DataDigest() const;

    // engine::System
    void OnInput() override;
    void OnLateFrame(float deltaTime, float unscaledDeltaTime) override;
    void OnRender() override;
    void OnShutdown() override;

    // Called by ReplayInputGate with the live back key while playing back.
    void OnLiveBackKey();

private:
    // The seams through which the game (GameManager::SetRecorder) and the backend
    // client (NetworkManager::SetReplays) reach this system, registered while it lives.
    struct Seams : IGameRecorder, IGameReplays {
        void OnGameStarted(const std::string& gameId) override;
        bool OnGameEnded(GameEnd end) override;
        bool IsPlayingBack() const override;
        std::string ReplayOf(const std::string& gameId) const override;
    };
    Seams m_seams;

    // Where in the current frame the run is, from the system's own steps.
    ReplayPhase CurrentPhase() const;
    uint32_t FrameSinceStart() const;

    void RecordStart(const std::string& gameId);
    void RecordClick(engine::GameObject* button);
    void ObserveStages(std::vector<ReplayCheckpoint>& into);
    void FinishRecording(ReplayResult::End end);

    bool ReadyToStart() const;
    void StartPlayback();
    void PerformEvents(ReplayPhase phase);
    void Click(const std::string& path);
    void CompareNewCheckpoints();
    void EndPlayback(Playback state, const std::string& difference);
    void EnterSandbox();
    void LeaveSandbox();

    bool m_recordingOn = true;
    bool m_storingOn = true;
    const engine::ResourceStore* m_store = nullptr;
    std::map<std::string, std::string> m_overridesAtStart;
    mutable std::optional<uint64_t> m_dataDigest;

    // The frames in which each of the system's steps last ran.
    uint64_t m_inputFrame = UINT64_MAX, m_lateFrame = UINT64_MAX, m_endFrame = UINT64_MAX;

    // The game being recorded.
    std::optional<Replay> m_rec;
    uint64_t m_startFrame = 0;
    bool m_awaitAfterStart = false;
    int m_seenStage = -1;
    int m_seenGameOvers = 0;
    std::optional<Replay> m_last;
    std::filesystem::path m_lastFile;

    // The replay being played back.
    std::optional<Replay> m_play;
    Status m_status;
    size_t m_nextEvent = 0;
    std::vector<ReplayCheckpoint> m_played;
    size_t m_comparedCheckpoints = 0;
    bool m_endPending = false;  // the game ended: tidy up at the next step

    // What the player had before a playback.
    struct Saved {
        std::optional<UserData> profile;
        std::vector<std::string> newItems;
        int maxScore = 0;
        engine::Prefs::Values prefs;
        bool prefsHeld = false;
    };
    std::optional<Saved> m_saved;
};

}  // namespace quorvane
