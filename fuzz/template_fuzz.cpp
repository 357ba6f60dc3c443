// The template loader: the input is read as a template asset's JSON and
// checked as the resource store's users check it (Template::Parse: every
// member, component type, field and reference path). A template that passes
// is instantiated in a running headless engine with the engine's own
// components (the game's are not linked in, so their types read as unknown),
// run for a frame with its steps, and destroyed. Bad input gives problem
// lines, never a crash; a template that parses also instantiates.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UISystem.h"

namespace {

struct Running {
    engine::HeadlessPlatform platform;
    engine::Engine eng{platform};
    Running() {
        engine::Log::SetEnabled(false);
        eng.AddSystem<engine::UISystem>();
        eng.AddSystem<engine::PhysicsWorld>();
        eng.AddSystem<engine::TweenSystem>();
        std::string error;
        eng.resources().Open(QV_SOURCE_ASSETS, &error);  // sprites and materials the components name
        eng.RunFrame();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Running* running = new Running();  // lives to the end of the process
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    std::vector<std::string> errors;
    const auto tmpl = engine::Template::Parse(doc, "Fuzz/Template", &errors);
    if (!tmpl) {
        if (errors.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    engine::GameObject* copy = engine::Instantiate(*tmpl);
    if (!copy) __builtin_trap();
    running->eng.RunFrame();
    copy->scene().Destroy(copy);
    running->eng.RunFrame();
    return 0;
}
