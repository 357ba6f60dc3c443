// The UI's part of the automation protocol:
//   {"cmd":"tap"} / {"cmd":"tap","x":X,"y":Y}  a finger tap at canvas pixels (origin lower left,
//                                              default the canvas centre); one frame runs
//   {"cmd":"drag","from":[x,y],"to":[x,y],"frames":N}
//                                              a finger goes down, moves over N frames (default 10)
//                                              and goes up; N + 1 frames run
//   {"cmd":"click","name":NAME}                pointer down, up and click on the first active
//                                              button of that name; one frame runs
//   {"cmd":"find","name":NAME}                 the object of that name, as the UI shows it;
//                                              like "state", it changes nothing and runs no frame
// NAME may also be a path of names ("UIManager_Overlay/MessageBoxUI/closeBtn"),
// since panels repeat part names: it names the one object it fits (see PathFits).
// and the state members "overlay", "openPanels", "uiMode" (the EGameUIMode number of the
// game UI manager, null without one) and "curStep" (the login trace of the application root).
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/root/AppManager.h"
#include "game/root/SimHooks.h"
#include "game/screens/UIManager_Game.h"
#include "game/ui/CustomButton.h"
#include "game/ui/SliceSliderUI.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIManager_Overlay.h"

namespace quorvane {

namespace {

using nlohmann::json;

json Vec(engine::Vector2 v) { return json::array({v.x, v.y}); }
json Vec(engine::Vector3 v) { return json::array({v.x, v.y, v.z}); }
json Col(engine::Color c) { return json::array({c.r, c.g, c.b, c.a}); }

json Progress() { return SimHooks::Progress(); }

// Every object of the scene, depth-first in hierarchy order, active or not.
void Collect(engine::GameObject* o, std::vector<engine::GameObject*>& out) {
    out.push_back(o);
    for (engine::GameObject* child : o->Children()) Collect(child, out);
}
std::vector<engine::GameObject*> AllObjects() {
    std::vector<engine::GameObject*> out;
    if (engine::Scene* scene = engine::Scene::Current())
        for (engine::GameObject* root : scene->Roots()) Collect(root, out);
    return out;
}

// Whether `path` ("A/B/c") fits object o: its last name is o's, and each name
// before it is that of an ancestor, in order from the root down. Names in between
// may be left out, so any suffix of the full path fits, and so does the
// panel-and-part form "UIManager_Overlay/MessageBoxUI/closeBtn".
bool PathFits(const engine::GameObject* o, std::string_view path) {
    size_t end = path.size();
    const size_t lastSlash = path.rfind('/');
    if (path.substr(lastSlash + 1) != o->name()) return false;
    end = lastSlash;
    const engine::GameObject* a = o->Parent();
    while (end != std::string_view::npos && end > 0) {
        const size_t slash = path.rfind('/', end - 1);
        const size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        const std::string_view name = path.substr(begin, end - begin);
        while (a && a->name() != name) a = a->Parent();
        if (!a) return false;
        a = a->Parent();
        end = slash;
    }
    return true;
}

bool IsPath(std::string_view name) { return name.find('/') != std::string_view::npos; }

// The objects a path fits, in hierarchy order, keeping those `keep` accepts.
template <class Keep>
std::vector<engine::GameObject*> ObjectsAt(std::string_view path, Keep keep) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* o : AllObjects())
        if (PathFits(o, path) && keep(o)) out.push_back(o);
    return out;
}

json Ambiguous(const std::string& path, const std::vector<engine::GameObject*>& objects) {
    std::string list;
    for (size_t i = 0; i < objects.size() && i < 4; ++i) list += (i ? ", " : "") + objects[i]->Path();
    if (objects.size() > 4) list += ", ...";
    return SimHooks::Error("\"" + path + "\" fits " + std::to_string(objects.size()) + " objects (" + list +
                           "); give more of the path");
}

bool IsButton(const engine::GameObject* o) {
    for (const auto& c : o->Components())
        if (dynamic_cast<engine::IPointerClickHandler*>(c.get())) return true;
    return false;
}

bool ReadName(const json& req, std::string& name, json& error) {
    if (!req.contains("name") || !req["name"].is_string() || req["name"].get<std::string>().empty()) {
        error = SimHooks::Error("\"name\" must be the name of a scene object");
        return false;
    }
    name = req["name"].get<std::string>();
    return true;
}

// The canvas's size in canvas pixels and the factor from canvas to screen pixels.
bool CanvasFrame(engine::HeadlessPlatform& platform, engine::Vector2& size, float& scale) {
    const engine::Canvas* canvas = engine::Canvas::Main();
    const engine::Vector2 screenSize{static_cast<float>(platform.ScreenWidth()),
                                     static_cast<float>(platform.ScreenHeight())};
    scale = canvas ? canvas->ScaleFactor() : engine::Canvas::ScaleFactorFor(screenSize, {1080, 1920}, 0.5f);
    size = screenSize / scale;
    return scale > 0;
}

std::string OutsideCanvas(engine::Vector2 point, engine::Vector2 size) {
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ") is outside the canvas (0..." +
           std::to_string(size.x) + ", 0..." + std::to_string(size.y) + ")";
}

// A point [x, y] in canvas pixels inside the canvas.
bool ReadCanvasPoint(const json& req, const char* key, engine::Vector2 size, engine::Vector2& point, json& error) {
    const json* v = req.contains(key) ? &req[key] : nullptr;
    if (!v || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
        !std::isfinite((*v)[0].get<double>()) || !std::isfinite((*v)[1].get<double>())) {
        error = SimHooks::Error(std::string("\"") + key + "\" must be [x, y] in canvas pixels");
        return false;
    }
    point = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    if (point.x < 0 || point.y < 0 || point.x > size.x || point.y > size.y) {
        error = SimHooks::Error(std::string("\"") + key + "\": " + OutsideCanvas(point, size));
        return false;
    }
    return true;
}

engine::HeadlessPlatform* Headless(engine::Engine* engine) {
    return engine ? dynamic_cast<engine::HeadlessPlatform*>(&engine->platform()) : nullptr;
}

json Tap(const json& req) {
    engine::Engine* engine = engine::Engine::Current();
    engine::HeadlessPlatform* platform = Headless(engine);
    if (!platform) return SimHooks::Error("tap needs the headless game");
    engine::Vector2 size;
    float scale = 1;
    CanvasFrame(*platform, size, scale);
    engine::Vector2 point = size / 2;
    const bool hasX = req.contains("x"), hasY = req.contains("y");
    if (hasX != hasY) return SimHooks::Error("give both \"x\" and \"y\", or neither");
    if (hasX) {
        const json& x = req["x"];
        const json& y = req["y"];
        if (!x.is_number() || !y.is_number() || !std::isfinite(x.get<double>()) || !std::isfinite(y.get<double>()))
            return SimHooks::Error("\"x\" and \"y\" must be numbers (canvas pixels)");
        point = {x.get<float>(), y.get<float>()};
        if (point.x < 0 || point.y < 0 || point.x > size.x || point.y > size.y)
            return SimHooks::Error(OutsideCanvas(point, size));
    }
    const engine::Vector2 screen = point * scale;
    const engine::UISystem* ui = engine::UISystem::Current();
    const engine::Graphic* hit = ui ? ui->Raycast(screen) : nullptr;
    platform->QueueTap(screen);
    engine->RunFrame();
    json response = Progress();
    response["hit"] = hit ? json(hit->name()) : json(nullptr);
    return response;
}

// The most frames one drag may move over (ten seconds at 60 frames per second).
constexpr long long kMaxDragFrames = 600;

// A finger drag: the primary pointer goes down at "from" in one frame, then
// moves in a straight line, one even step per frame, over "frames" frames and
// goes up at "to" in the last of them (frames + 1 frames run). The pointer takes
// the same path through the UI and the game's input as a finger's.
json Drag(const json& req) {
    engine::Engine* engine = engine::Engine::Current();
    engine::HeadlessPlatform* platform = Headless(engine);
    if (!platform) return SimHooks::Error("drag needs the headless game");
    engine::Vector2 size;
    float scale = 1;
    CanvasFrame(*platform, size, scale);
    engine::Vector2 from, to;
    json error;
    if (!ReadCanvasPoint(req, "from", size, from, error) || !ReadCanvasPoint(req, "to", size, to, error)) return error;
    long long frames = 10;
    if (req.contains("frames")) {
        const json& f = req["frames"];
        if (!f.is_number_integer() || f.get<long long>() < 1 || f.get<long long>() > kMaxDragFrames)
            return SimHooks::Error("\"frames\" must be a whole number from 1 to " + std::to_string(kMaxDragFrames));
        frames = f.get<long long>();
    }
    const engine::UISystem* ui = engine::UISystem::Current();
    const engine::Graphic* hit = ui ? ui->Raycast(from * scale) : nullptr;
    platform->QueuePointerDown(from * scale);
    engine->RunFrame();
    for (long long i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        const engine::Vector2 at = i == frames ? to : from + (to - from) * t;
        platform->QueuePointerMove(at * scale);
        if (i == frames) platform->QueuePointerUp(at * scale);
        engine->RunFrame();
    }
    json response = Progress();
    response["hit"] = hit ? json(hit->name()) : json(nullptr);
    return response;
}

json Click(const json& req) {
    std::string name;
    json error;
    if (!ReadName(req, name, error)) return error;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return SimHooks::Error("no game is running");
    engine::GameObject* target = nullptr;
    bool inactiveOne = false;
    if (IsPath(name)) {
        const auto buttons = ObjectsAt(name, IsButton);
        if (buttons.size() > 1) return Ambiguous(name, buttons);
        if (buttons.empty()) return SimHooks::Error("no button at \"" + name + "\"");
        if (buttons[0]->activeInHierarchy() && engine::HasEventHandler<engine::IPointerClickHandler>(buttons[0]))
            target = buttons[0];
        else inactiveOne = true;
    } else {
        for (engine::GameObject* o : AllObjects()) {
            if (o->name() != name || !IsButton(o)) continue;
            if (o->activeInHierarchy() && engine::HasEventHandler<engine::IPointerClickHandler>(o)) {
                target = o;
                break;
            }
            inactiveOne = true;
        }
    }
    if (!target)
        return SimHooks::Error(inactiveOne ? "button \"" + name + "\" is not active"
                                           : "no button named \"" + name + "\"");
    engine::UISystem::Click(target);
    engine->RunFrame();
    return Progress();
}

json Find(const json& req) {
    std::string name;
    json error;
    if (!ReadName(req, name, error)) return error;
    engine::GameObject* o = nullptr;
    if (IsPath(name)) {
        const auto objects = ObjectsAt(name, [](const engine::GameObject*) { return true; });
        if (objects.size() > 1) return Ambiguous(name, objects);
        if (!objects.empty()) o = objects[0];
    } else if (engine::Scene* scene = engine::Scene::Current()) {
        o = scene->FindByName(name);
    }
    if (!o) return {{"ok", true}, {"found", false}};
    json out = {{"ok", true},
                {"found", true},
                {"path", o->Path()},
                {"active", o->activeInHierarchy()},
                {"activeSelf", o->activeSelf()}};
    // A UI element's place as the layout gives it, read without bringing its
    // Transform in step: a query changes nothing of what the game does later
    // (code that reads a Transform directly would see a different place).
    const engine::RectTransform* rt = o->GetComponent<engine::RectTransform>();
    out["position"] = Vec(rt ? rt->LaidOutPosition() : o->transform().Position());
    out["localScale"] = Vec(o->transform().LocalScale());
    out["rotationZ"] = o->transform().RotationZ();
    if (rt) out["anchoredPosition"] = Vec(rt->anchoredPosition);
    if (const auto* g = o->GetComponent<engine::Graphic>()) {
        out["color"] = Col(g->color());
        out["material"] = g->material();
    } else if (const auto* s = o->GetComponent<engine::SpriteRenderer>()) {
        out["color"] = Col(s->color);
        out["material"] = s->material;
        out["sprite"] = s->sprite;
    }
    if (const auto* label = o->GetComponent<engine::Label>()) out["text"] = label->text();
    if (const auto* image = o->GetComponent<engine::Image>()) {
        out["sprite"] = image->sprite();
        if (image->type == engine::Image::Type::Filled) out["fillAmount"] = image->fillAmount();
    }
    if (const auto* slider = o->GetComponent<SliceSliderUI>()) out["fillAmount"] = slider->fillAmount();
    return out;
}

void WriteOverlay(json& state) {
    engine::Scene* scene = engine::Scene::Current();
    UIManager_Overlay* overlay = scene ? scene->FindComponent<UIManager_Overlay>(true) : nullptr;
    if (!overlay) {
        state["overlay"] = nullptr;
        return;
    }
    auto text = [](const engine::Label* l) { return l ? l->text() : std::string(); };
    json out = json::object();
    if (const ScreenLockUI* lock = overlay->ScreenLockUI())
        out["screenLock"] = {{"open", lock->isOpened()}, {"message", text(lock->MessageTxt())}};
    if (const MessageBoxUI* box = overlay->MsgBoxUI()) {
        auto caption = [&](const CustomButton* b, const engine::Label* l) {
            return b && b->gameObject()->activeSelf() ? json(text(l)) : json(nullptr);
        };
        out["messageBox"] = {{"open", box->isOpened()},
                             {"title", text(box->TitleTxt())},
                             {"message", text(box->MessageTxt())},
                             {"yes", caption(box->YesBtn(), box->YesBtnLabel())},
                             {"no", caption(box->NoBtn(), box->NoBtnLabel())},
                             {"close", box->CloseBtn() && box->CloseBtn()->gameObject()->activeSelf()}};
    }
    if (const FlashUI* flash = overlay->FlashUI()) out["flash"] = {{"open", flash->isOpened()}};
    state["overlay"] = std::move(out);
}

// Open panels by object name, in hierarchy order; buttons are parts, not panels.
void WriteOpenPanels(json& state) {
    json names = json::array();
    if (engine::Scene* scene = engine::Scene::Current())
        for (UIBase* panel : scene->FindComponents<UIBase>())
            if (!dynamic_cast<CustomButton*>(panel)) names.push_back(panel->name());
    state["openPanels"] = std::move(names);
}

void WriteUiMode(json& state) {
    engine::Scene* scene = engine::Scene::Current();
    const UIManager_Game* ui = scene ? scene->FindComponent<UIManager_Game>(true) : nullptr;
    state["uiMode"] = ui ? json(static_cast<int>(ui->GameUIMode)) : json(nullptr);
}

void WriteCurStep(json& state) {
    const AppManager* app = AppManager::Instance();
    state["curStep"] = app ? json(app->CurStep()) : json(nullptr);
}

const bool registered =
    SimHooks::AddCommand("tap", Tap) && SimHooks::AddCommand("drag", Drag) && SimHooks::AddCommand("click", Click) &&
    SimHooks::AddCommand("find", Find) && SimHooks::AddStateWriter("overlay", WriteOverlay) &&
    SimHooks::AddStateWriter("openPanels", WriteOpenPanels) && SimHooks::AddStateWriter("uiMode", WriteUiMode) &&
    SimHooks::AddStateWriter("curStep", WriteCurStep);

}  // namespace

}  // namespace quorvane
