// A headless engine with the UI and tween systems and a 1080 x 1920 canvas,
// plus a builder of plain elements, for the toolkit's tests.
#pragma once
#include <string>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/support/EngineFixture.h"

namespace ui_test {

class UiScene : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ui = &engine->AddSystem<engine::UISystem>();
        engine->AddSystem<engine::TweenSystem>();
        canvasObject = scene().CreateObject("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        canvas = canvasObject->AddComponent<engine::Canvas>();
    }

    // An element centred at `pos` (canvas pixels from the lower left when parent is the canvas).
    engine::GameObject* Element(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                                engine::GameObject* parent = nullptr, bool withImage = true) {
        engine::GameObject* o = scene().CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        if (parent) rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        if (withImage) o->AddComponent<engine::Image>();
        return o;
    }

    void Tap(engine::Vector2 screen) {
        platform.QueueTap(screen);
        Frames(1);
    }

    engine::UISystem* ui = nullptr;
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace ui_test
