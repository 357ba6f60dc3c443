// The automation protocol's request reader: the input is one request line.
// It must read as a request or as the error its response names; the response
// the sim would write for a refused line must serialise; the arguments of
// `step` and `key` read as what those requests run (a frame count within the
// limit, a frame time within its range) or as an error.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimRequestParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const sim_request::Request request = sim_request::Parse(line);
    if (request.ok() == request.cmd.empty()) __builtin_trap();  // exactly one of a request and an error
    if (!request.ok()) {
        const nlohmann::json response = {{"ok", false}, {"error", request.error}};
        (void)response.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return 0;
    }
    // Every request's body goes through both argument readers, whatever its cmd.
    sim_request::StepArgs step;
    std::string error;
    if (sim_request::ParseStep(request.body, step, error)) {
        if (step.frames < 0 || step.frames > sim_request::kMaxFramesPerStep) __builtin_trap();
        if (!(step.frameSeconds >= sim_request::kMinFrameSeconds - 1e-9) ||
            !(step.frameSeconds <= sim_request::kMaxFrameSeconds + 1e-9))
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    error.clear();
    sim_request::KeyArgs key;
    if (!sim_request::ParseKey(request.body, key, error) && error.empty()) __builtin_trap();
    return 0;
}
