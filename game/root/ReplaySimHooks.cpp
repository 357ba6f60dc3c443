// The replays' part of the automation protocol:
//   {"cmd":"replay","file":PATH} | {"cmd":"replay","base64":TEXT} | {"cmd":"replay","last":true}
//       plays a replay back from the next moment the game is ready (runs no frame):
//       {"ok":true,"frames":N,"description":S}; a file that does not read, a replay of
//       other designer data or a playback already on is an error response.
//   {"cmd":"replay_stop"}                   ends a playback early.
//   {"cmd":"digest"}                        {"ok":true,"frame":F,"digest":HEX}: the state digest now;
//                                           with "parts":true also [[NAME, HEX]...], what went into it.
//   {"cmd":"digests","frames":N}            runs N frames (1 to 216000) and answers the digest
//                                           after each: {"ok":true,"frame":F,"time":T,"digests":[HEX...]}.
//   {"cmd":"replay_digests","frames":N}     runs frames until the playback ends (at most N) and answers
//                                           the digest at the end of each of its frames since its start,
//                                           {"ok":true,...,"digests":[HEX...],"state":S,"difference":S}.
//   {"cmd":"replays"}                       the replays kept in the data directory.
//   state: "replay", {"recording":B,"playback":{...},"lastRecorded":{...} or null}.
#include <string>

#include "engine/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/replay/ReplayStore.h"
#include "game/replay/ReplaySystem.h"
#include "game/replay/StateDigest.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

using nlohmann::json;

// Gives the word that scripts read in "state" for a playback. The switch has no default, so a
// compiler that checks enum switches can point out a new enumerator left without a word; the
// return after it covers a value that is none of the enumerators.
const char* PlaybackName(ReplaySystem::Playback p) {
    switch (p) {
        case ReplaySystem::Playback::Idle: return "idle";
        case ReplaySystem::Playback::Waiting: return "waiting";
        case ReplaySystem::Playback::Playing: return "playing";
        case ReplaySystem::Playback::Matched: return "matched";
        case ReplaySystem::Playback::Differed: return "differed";
        case ReplaySystem::Playback::Stopped: return "stopped";
    }
    return "idle";
}

// Used for both the recorded result and the one a matched playback reached, so a script can
// compare the two member by member. Every end other than SetCleared is written as "gameOver".
json Result(const ReplayResult& r) {
    return {{"end", r.end == ReplayResult::End::SetCleared ? "setCleared" : "gameOver"},
            {"frame", r.frame},
            {"stage", r.stage},
            {"score", r.score},
            {"coin", r.coin},
            {"bossIds", r.bossIds},
            {"level", r.level},
            {"exp", r.exp}};
}

// The three sources all end in one optional: a source that yields nothing leaves it empty with the
// reason in `error`, and the single check after them answers for all. The playback is touched only
// once a replay has been read in full, so a refused request leaves a running one alone.
json Play(const json& req) {
    ReplaySystem* replays = ReplaySystem::Current();
    if (!replays) return SimHooks::Error("replay: no game is running");
    std::optional<Replay> replay;
    std::string error;
    // Members count by being present, whatever their value: {"file":"a","last":false} counts 2 and
    // is refused, {} counts 0. The last branch below relies on this, since with exactly one member
    // given and neither "file" nor "base64" found, "last" must be there.
    const int given = static_cast<int>(req.contains("file")) + static_cast<int>(req.contains("base64")) +
                      static_cast<int>(req.contains("last"));
    if (given != 1) return SimHooks::Error("replay: give one of \"file\", \"base64\" or \"last\"");
    if (auto it = req.find("file"); it != req.end()) {
        if (!it->is_string()) return SimHooks::Error("replay: \"file\" must be a path");
        replay = ReplayStore::Load(it->get<std::string>(), &error);
    } else if (auto b = req.find("base64"); b != req.end()) {
        if (!b->is_string()) return SimHooks::Error("replay: \"base64\" must be text");
        replay = Replay::FromBase64(b->get<std::string>(), &error);
    } else {
        // Indexing a const json needs the key to exist, which the count above ensures. The type is
        // tested first because get<bool>() throws on anything but a boolean.
        if (!req["last"].is_boolean() || !req["last"].get<bool>())
            return SimHooks::Error("replay: \"last\" must be true");
        // This fills a separate Replay object, so moving it into Play below does not empty the
        // recorded one, and the same game can be played back again.
        replay = replays->LastRecorded();
        if (!replay) error = "no game has been recorded in this run";
    }
    if (!replay) return SimHooks::Error("replay: " + error);
    // The frame count and the description are taken here because the move into Play gives the
    // replay away; after it the object may no longer be read for the answer.
    const uint32_t frames = replay->result.frame;
    const std::string description = replay->Describe();
    if (!replays->Play(std::move(*replay), &error)) return SimHooks::Error("replay: " + error);
    return {{"ok", true}, {"frames", frames}, {"description", description}};
}

json Digests(const json& req) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return SimHooks::Error("digests: no game is running");
    auto it = req.find("frames");
    // The order of the tests matters: get<long long>() throws on a text, so the type comes first.
    // 2.0 is refused too, being stored as a float.
    if (it == req.end() || !it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 216000)
        return SimHooks::Error("digests: \"frames\" must be a whole number from 1 to 216000");
    const long long frames = it->get<long long>();
    json list = json::array();
    // The digest is taken after the frame has run, so the first entry describes the state one
    // frame on, not the state at the time of the command. With "frames":3 the list has 3 entries.
    for (long long i = 0; i < frames; ++i) {
        engine->RunFrame();
        list.push_back(StateDigest::Hex(StateDigest::Compute()));
    }
    // Read after the loop, so "frame" and "time" belong to the last digest of the list.
    json response = SimHooks::Progress();
    response["digests"] = std::move(list);
    return response;
}

// Runs frames until the playback ends (at most `frames`), answering the digest of each of its frames.
json ReplayDigests(const json& req) {
    engine::Engine* engine = engine::Engine::Current();
    ReplaySystem* replays = ReplaySystem::Current();
    if (!engine || !replays) return SimHooks::Error("replay_digests: no game is running");
    auto it = req.find("frames");
    if (it == req.end() || !it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 5184000)
        return SimHooks::Error("replay_digests: \"frames\" must be a whole number from 1 to 5184000");
    // Waiting is accepted as well as Playing because `replay` runs no frame itself: a script can
    // send this command straight after it.
    const ReplaySystem::Playback state = replays->PlaybackStatus().state;
    if (state != ReplaySystem::Playback::Waiting && state != ReplaySystem::Playback::Playing)
        return SimHooks::Error("replay_digests: no replay is playing (start one with replay)");
    json list = json::array();
    // The digests come from the playback's own callback, not from a Compute() after each
    // RunFrame(), so the list grows per call of it and may be shorter than the number of frames
    // run.
    replays->onPlaybackFrame = [&list](uint32_t, uint64_t digest) { list.push_back(StateDigest::Hex(digest)); };
    const long long frames = it->get<long long>();
    for (long long i = 0; i < frames; ++i) {
        // The status is read again before each frame, as the frame just run may have ended the
        // playback. If that happens in the third frame of "frames":10, the loop leaves at i = 3.
        const ReplaySystem::Playback now = replays->PlaybackStatus().state;
        if (now != ReplaySystem::Playback::Waiting && now != ReplaySystem::Playback::Playing) break;
        engine->RunFrame();
    }
    // The callback holds a reference to the local `list`, so it has to be removed before this
    // function returns; a later playback frame would otherwise write into a destroyed object.
    replays->onPlaybackFrame = nullptr;
    json response = SimHooks::Progress();
    response["digests"] = std::move(list);
    // Still "waiting" or "playing" when the frames ran out before the playback ended, which tells
    // a script that the list is incomplete.
    response["state"] = PlaybackName(replays->PlaybackStatus().state);
    response["difference"] = replays->PlaybackStatus().difference;
    return response;
}

json List(const json&) {
    engine::Prefs* prefs = engine::Prefs::Current();
    if (!prefs) return SimHooks::Error("replays: no data directory is open");
    ReplayStore store(prefs->DataDir());
    json files = json::array();
    for (const ReplayStore::Entry& e : store.List()) {
        json f = {{"name", e.path.filename().string()}};
        // A file that could not be read stays in the list, with "problem" in place of the replay's
        // members.
        if (e.replay) {
            f["mode"] = static_cast<int>(e.replay->mode);
            f["challengeId"] = e.replay->challengeId;
            f["set"] = e.replay->setIdx;
            f["frames"] = e.replay->result.frame;
            f["stage"] = e.replay->result.stage;
            f["score"] = e.replay->result.score;
            f["gameId"] = e.replay->gameId;
        } else {
            f["problem"] = e.problem;
        }
        std::error_code ec;
        // The error_code overload does not throw. When the size cannot be read it returns the
        // largest unsigned value, which the cast turns into -1.
        f["bytes"] = static_cast<long long>(std::filesystem::file_size(e.path, ec));
        files.push_back(std::move(f));
    }
    return {{"ok", true}, {"folder", store.Folder().string()}, {"files", std::move(files)}};
}

void WriteState(json& state) {
    const ReplaySystem* replays = ReplaySystem::Current();
    if (!replays) {
        state["replay"] = nullptr;
        return;
    }
    const ReplaySystem::Status& s = replays->PlaybackStatus();
    json playback = {{"state", PlaybackName(s.state)},
                     {"frame", s.frame},
                     {"lastFrame", s.lastFrame},
                     {"difference", s.difference},
                     {"description", s.description}};
    // "played" is present only after a match, so a script has to test for it before reading it.
    if (s.state == ReplaySystem::Playback::Matched) playback["played"] = Result(s.played);
    json last = nullptr;
    if (const auto& r = replays->LastRecorded()) {
        last = Result(r->result);
        last["file"] = replays->LastStoredFile().filename().string();
        // The size of the replay encoded anew for this snapshot, not a size read from the stored
        // file.
        last["bytes"] = r->Encode().size();
        last["inputs"] = r->events.size();
    }
    state["replay"] = {
        {"recording", replays->IsRecording()}, {"playback", std::move(playback)}, {"lastRecorded", std::move(last)}};
}

// Runs during static initialization. The && chain goes on only while each call returns true, as
// both Add functions do. The registries are function-local statics, created on first use, so the
// order in which source files are initialized does not matter.
const bool registered = SimHooks::AddCommand("replay", Play) &&
                        SimHooks::AddCommand("replay_stop",
                                             [](const json&) {
                                                 // Stopping with no game running also answers ok.
                                                 if (ReplaySystem* r = ReplaySystem::Current()) r->Stop();
                                                 return json{{"ok", true}};
                                             }) &&
                        SimHooks::AddCommand("digest",
                                             [](const json& req) {
                                                 json response = SimHooks::Progress();
                                                 response["digest"] = StateDigest::Hex(StateDigest::Compute());
                                                 if (req.value("parts", false)) {
                                                     json parts = json::array();
                                                     // No frame runs between the digest above and these
                                                     // parts, so both describe the same state.
                                                     for (const StateDigest::Part& p : StateDigest::Parts())
                                                         parts.push_back({p.name, StateDigest::Hex(p.value)});
                                                     response["parts"] = std::move(parts);
                                                 }
                                                 return response;
                                             }) &&
                        SimHooks::AddCommand("digests", Digests) &&
                        SimHooks::AddCommand("replay_digests", ReplayDigests) &&
                        SimHooks::AddCommand("replays", List) && SimHooks::AddStateWriter("replay", WriteState);

}  // namespace

}  // namespace quorvane
