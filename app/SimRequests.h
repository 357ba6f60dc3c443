// The automation protocol's request handling, shared by `sim` (requests from
// standard input) and `shot` (requests from a script file).
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "game/root/GameApp.h"

// One request line against the running game: its response; `cmdOut` gets the
// request's "cmd" ("" when the line is not a request). "quit" runs the teardown.
nlohmann::json HandleSimRequest(quorvane::GameApp& app, engine::HeadlessPlatform& platform, const std::string& line,
                                std::string* cmdOut);
