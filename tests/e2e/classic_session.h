// A classic game played through the automation protocol: an interactive
// `quorvane sim` child process (one request line in, one response line out),
// and a player that decides each tap from `state`, as a person watching the
// screen would: it fires only when no army stands in the shot's path, or,
// when asked to lose, only when one does.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimPipe.h"

namespace classic_e2e {

using nlohmann::json;

class SimSession {
public:
    explicit SimSession(const std::vector<std::string>& args)
        : errPath((io.path() / "err").string()), sim(QV_BINARY, args, errPath) {}
    ~SimSession() { sim.Close("{\"cmd\":\"quit\"}\n", false); }
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    // One request, its response (a string holding the raw line when it is not JSON).
    json Send(const json& request) {
        if (!sim.Running()) return json("no sim process");
        std::string response;
        if (!sim.Exchange(request.dump(), response) && response.empty()) return json("the sim ended: " + StdErr());
        json j = json::parse(response, nullptr, false);
        return j.is_discarded() ? json(response) : j;
    }
    json State() { return Send({{"cmd", "state"}}); }
    json Step(int frames) { return Send({{"cmd", "step"}, {"frames", frames}}); }
    json StepSeconds(double s) { return Send({{"cmd", "step"}, {"seconds", s}}); }
    json Tap() { return Send({{"cmd", "tap"}}); }
    json Key(const std::string& key) { return Send({{"cmd", "key"}, {"key", key}}); }
    json Click(const std::string& name) { return Send({{"cmd", "click"}, {"name", name}}); }

    std::string StdErr() const {
        std::ifstream in(errPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    // A sim that ended (a quit the game asked for) must not take the test with it
    // when the next request goes to its closed input; set before the sim starts, as
    // the sim has always started with it.
    static bool IgnoreSigpipe() {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }
    bool sigpipeIgnored = IgnoreSigpipe();
    testing_support::TempDir io;
    std::string errPath;
    testing_support::SimPipe sim;
};

inline bool PanelOpen(const json& state, const std::string& name) {
    if (!state.contains("openPanels") || !state["openPanels"].is_array()) return false;
    for (const auto& p : state["openPanels"])
        if (p == name) return true;
    return false;
}

inline bool MessageBoxOpen(const json& state) {
    return state.contains("overlay") && state["overlay"].is_object() &&
           state["overlay"]["messageBox"].value("open", false);
}

// Where the armies of a unit (boss or monster) will be: each army's position
// moved on by its velocity, seen between two states `frames` apart.
struct ArmyTrack {
    double x, y, vx, vy;  // units, units per frame
    bool known;           // seen in both states (a new army's velocity is not known yet)
};

inline std::vector<ArmyTrack> Track(const json& unit, const json& before, double frames) {
    std::vector<ArmyTrack> out;
    if (!unit.is_object()) return out;
    const json* old = before.is_object() && before.contains("armies") ? &before["armies"] : nullptr;
    for (size_t i = 0; i < unit["armies"].size(); ++i) {
        const json& a = unit["armies"][i];
        ArmyTrack t{a["position"][0].get<double>(), a["position"][1].get<double>(), 0, 0, false};
        if (old && i < old->size() && frames > 0) {
            t.known = true;
            t.vx = (t.x - (*old)[i]["position"][0].get<double>()) / frames;
            t.vy = (t.y - (*old)[i]["position"][1].get<double>()) / frames;
        }
        out.push_back(t);
    }
    return out;
}

// The smallest distance across the shot's line, x = shotX, of an army at the
// moment a shot fired now reaches its height (the shot climbs 50 units a
// second from shotY, after a frame to leave).
inline double ClosestApproach(const std::vector<ArmyTrack>& armies, double shotX, double shotY, bool knownOnly) {
    double closest = 1e9;
    constexpr double kUnitsPerFrame = 50.0 / 60.0;
    for (const ArmyTrack& a : armies) {
        if (knownOnly && !a.known) continue;
        for (int dt = -2; dt <= 3; ++dt) {
            const double t = std::max(0.0, (a.y - shotY) / kUnitsPerFrame + 1 + dt);
            const double y = a.y + a.vy * t;
            if (y < shotY) continue;
            closest = std::min(closest, std::abs(a.x + a.vx * t - shotX));
        }
    }
    return closest;
}

// The state of a game in play, one decision a frame.
class Player {
public:
    explicit Player(SimSession& sim) : sim(sim) {}

    // The x from which shots leave (the character stands in the middle) and their start height.
    double shotX = 0;
    double shotY = -6;
    // How the player fires: a tap, or this key ("enter": a player with one switch,
    // who also answers the tutorial's pages with it).
    std::string fireKey;

    // How near any army (boss's or monster's) comes to a shot fired now.
    // (An army whose velocity is not known yet counts as standing still.)
    double Closest(const json& s) { return std::min(ClosestOf(s, "boss", false), ClosestOf(s, "monster", false)); }
    // How near a boss army whose course is known comes to a shot fired now.
    double ClosestBoss(const json& s) { return ClosestOf(s, "boss", true); }

    // Plays the current stage to its clear: returns once StageLevel has moved past
    // `stage` or the game was lost (gameOverCount grew). Gives up after maxFrames.
    // Answers the final state.
    json PlayStage(int stage, int maxFrames = 60 * 90) {
        const int losses = sim.State()["game"].value("gameOverCount", 0);
        json s;
        for (int f = 0; f < maxFrames; ++f) {
            s = sim.State();
            const json& g = s["game"];
            if (g["gameOverCount"].get<int>() != losses || g["StageLevel"].get<int>() > stage) return s;
            const bool fire = CanFire(s) && Closest(s) > 0.62;
            Seen(s);
            if (fire) {
                Fire();
                sim.Step(2);
            } else if (!fireKey.empty() && PanelOpen(s, "TutorialUI") && s["frame"].get<int>() % 10 == 0) {
                sim.Key(fireKey);  // the tutorial's page, answered with the same switch
            } else {
                sim.Step(1);
            }
        }
        ADD_FAILURE() << "stage " << stage << " was neither won nor lost in " << maxFrames << " frames: " << s.dump();
        return s;
    }

    // Fires into an army of the boss and waits for the loss (a second-attack
    // rescue only means another try). Answers the state after GameOver.
    json LoseStage(int maxFrames = 60 * 60) {
        const int losses = sim.State()["game"].value("gameOverCount", 0);
        json s;
        for (int f = 0; f < maxFrames; ++f) {
            s = sim.State();
            const json& g = s["game"];
            if (g["gameOverCount"].get<int>() != losses) return s;
            // with no army on the ring yet, a hit makes one
            const bool noArmy = g["boss"].is_object() && g["boss"]["armies"].empty();
            const bool fire = CanFire(s) && (noArmy || ClosestBoss(s) < 0.15);
            Seen(s);
            if (fire) {
                Fire();
                sim.Step(2);
            } else if (!fireKey.empty() && PanelOpen(s, "TutorialUI") && s["frame"].get<int>() % 10 == 0) {
                sim.Key(fireKey);  // the tutorial's page, answered with the same switch
            } else {
                sim.Step(1);
            }
        }
        ADD_FAILURE() << "the game was not lost in " << maxFrames << " frames";
        return s;
    }

    // Waits until the next stage's units are in place and the player may fire.
    json WaitForPlay(int maxFrames = 60 * 20) {
        json s;
        for (int f = 0; f < maxFrames; ++f) {
            s = sim.State();
            if (CanFire(s)) return s;
            sim.Step(1);
        }
        ADD_FAILURE() << "play did not begin in " << maxFrames << " frames";
        return s;
    }

    // Steps until `done(state)` holds; answers that state.
    json WaitUntil(const std::function<bool(const json&)>& done, int maxFrames, const char* what) {
        json s;
        for (int f = 0; f < maxFrames; ++f) {
            s = sim.State();
            if (done(s)) return s;
            sim.Step(1);
        }
        ADD_FAILURE() << "timed out waiting for " << what;
        return s;
    }

    static bool CanFire(const json& s) {
        const json& g = s["game"];
        return g.is_object() && g["IsPlaying"] == true && g["isLocked"] == false && g["boss"].is_object() &&
               g["heldProjectiles"].get<int>() > 0 && g["flyingProjectiles"].empty() && s["timeScale"] == 1;
    }

private:
    double ClosestOf(const json& s, const char* unit, bool knownOnly) {
        const double frames = prev.is_object() ? s["frame"].get<double>() - prev["frame"].get<double>() : 0;
        const json before = prev.is_object() ? prev["game"][unit] : json();
        return ClosestApproach(Track(s["game"][unit], before, frames), shotX, shotY, knownOnly);
    }
    void Fire() {
        if (fireKey.empty()) sim.Tap();
        else sim.Key(fireKey);
    }
    // Keeps the state seen, for the armies' velocities at the next decision.
    json Seen(json s) {
        prev = s;
        return s;
    }

    SimSession& sim;
    json prev;
};

}  // namespace classic_e2e
