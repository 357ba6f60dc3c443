// Reading the automation protocol's request lines, apart from running them:
// a line becomes a request (its "cmd" and body) or the error its response
// names, and the arguments of `step` and `key` become what those requests
// run. Nothing here needs a running game, so the fuzz target and the tests
// reach every path of it directly; HandleSimRequest (app/Sim.cpp) runs what
// it reads.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace sim_request {

// The most frames one request may run (a day of play at 60 frames per second).
constexpr long long kMaxFramesPerStep = 60LL * 60 * 60 * 24;
// The frame times a step may ask for: 240 to 10 frames per second.
constexpr double kMinFrameSeconds = 1.0 / 240.0;
constexpr double kMaxFrameSeconds = 1.0 / 10.0;
constexpr double kDefaultFrameSeconds = 1.0 / 60.0;

// One line read as a request: `cmd` names it, or `error` says why the line is none.
struct Request {
    std::string cmd;
    nlohmann::json body;
    std::string error;
    bool ok() const { return error.empty(); }
};

inline Request Parse(const std::string& line) {
    Request r;
    r.body = nlohmann::json::parse(line, nullptr, false);
    if (r.body.is_discarded()) r.error = "not a JSON line: " + line.substr(0, 200);
    else if (!r.body.is_object() || !r.body.contains("cmd") || !r.body["cmd"].is_string())
        r.error = "a request is an object with a string \"cmd\"";
    else if (r.body["cmd"].get_ref<const std::string&>().empty()) r.error = "\"cmd\" must name a request, not be empty";
    else r.cmd = r.body["cmd"].get<std::string>();
    return r;
}

// What a `step` runs: `frames` frames of `frameSeconds` each (otherDt when the
// request gave its own frame time).
struct StepArgs {
    long long frames = 1;
    double frameSeconds = kDefaultFrameSeconds;
    bool otherDt = false;
};

// `{"frames":N}`, `{"seconds":S}` (S over the frame time, rounded up), neither
// (one frame); an optional "dt". False with `error` for a bad argument.
inline bool ParseStep(const nlohmann::json& req, StepArgs& out, std::string& error) {
    out = StepArgs{};
    if (req.contains("dt")) {
        const nlohmann::json& d = req["dt"];
        if (!d.is_number() || !(d.get<double>() >= kMinFrameSeconds - 1e-12) ||
            !(d.get<double>() <= kMaxFrameSeconds + 1e-12)) {
            error = "\"dt\" must be the seconds of one frame, from 1/240 to 1/10";
            return false;
        }
        out.otherDt = true;
        out.frameSeconds = d.get<double>();
    }
    const std::string tooMany = "one step runs at most " + std::to_string(kMaxFramesPerStep) + " frames";
    if (req.contains("frames")) {
        const nlohmann::json& f = req["frames"];
        if (!f.is_number_integer() || f.get<long long>() < 0) {
            error = "\"frames\" must be a whole number of 0 or more";
            return false;
        }
        out.frames = f.get<long long>();
    } else if (req.contains("seconds")) {
        const nlohmann::json& s = req["seconds"];
        if (!s.is_number() || !(s.get<double>() >= 0)) {
            error = "\"seconds\" must be a number of 0 or more";
            return false;
        }
        // Slack, so that a frame time written with few digits counts evenly: 2 s
        // at 0.0333333 is 60.00006 frames, and means 60. The slack grows with the
        // count (the digits' error does) up to a hundredth of a frame.
        const double exact = s.get<double>() / out.frameSeconds;
        const double slack = 1e-6 + std::min(0.01, 1e-5 * exact);
        const double wanted = std::ceil(exact - slack);
        if (!(wanted <= static_cast<double>(kMaxFramesPerStep))) {
            error = tooMany;
            return false;
        }
        out.frames = wanted > 0 ? static_cast<long long>(wanted) : 0;
    }
    if (out.frames > kMaxFramesPerStep) {
        error = tooMany;
        return false;
    }
    return true;
}

// What a `key` request presses: the back key, a confirm (Enter, Space), or a
// move of the UI's focus.
struct KeyArgs {
    enum class Press { Back, Submit, Up, Down, Left, Right, Next, Previous };
    Press press = Press::Back;
};

// The key names a `key` request takes, and what each presses.
inline const std::pair<const char*, KeyArgs::Press>* KeyNames(size_t& count) {
    static const std::pair<const char*, KeyArgs::Press> names[] = {
        {"back", KeyArgs::Press::Back},          {"escape", KeyArgs::Press::Back}, {"enter", KeyArgs::Press::Submit},
        {"space", KeyArgs::Press::Submit},       {"up", KeyArgs::Press::Up},       {"down", KeyArgs::Press::Down},
        {"left", KeyArgs::Press::Left},          {"right", KeyArgs::Press::Right}, {"tab", KeyArgs::Press::Next},
        {"shift+tab", KeyArgs::Press::Previous},
    };
    count = sizeof names / sizeof names[0];
    return names;
}

// `{"key":NAME}` with NAME one of KeyNames. False with `error` otherwise.
inline bool ParseKey(const nlohmann::json& req, KeyArgs& out, std::string& error) {
    size_t count = 0;
    const auto* names = KeyNames(count);
    std::string known;
    for (size_t i = 0; i < count; ++i) known += std::string(i ? ", " : "") + "\"" + names[i].first + "\"";
    if (!req.contains("key") || !req["key"].is_string()) {
        error = "\"key\" must name a key (" + known + ")";
        return false;
    }
    const std::string& name = req["key"].get_ref<const std::string&>();
    for (size_t i = 0; i < count; ++i)
        if (name == names[i].first) {
            out.press = names[i].second;
            return true;
        }
    error = "unknown key \"" + name.substr(0, 40) + "\"; the keys are " + known;
    return false;
}

}  // namespace sim_request
