#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/particles/ParticleSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingOverride.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/ResourceStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// `t` is not clamped here, so the caller clamps it first: 0 gives `a` and 1 gives `b`, alpha
// included.
Color LerpColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The material's look for a batch: its shader and properties, with the values
// of the one drawing it on top (a renderer's, or a UI graphic's own and those
// its masks set), looked up by `floatOf` and `colorOf` (answering none when
// the drawer has no value of its own).
template <class FloatOf, class ColorOf>
void ApplyMaterial(RenderBatch& batch, const Material* material, FloatOf floatOf, ColorOf colorOf,
                   RenderSystem& system) {
    // Without a material the batch keeps its default look. It also does so for a shader name that
    // is none of those tested below, and then no property is read.
    if (!material) return;
    // A property is resolved in three steps: the drawer's own value, then the material's, then the
    // fallback given at the call.
    auto f = [&](const std::string& name, float fallback) {
        const std::optional<float> v = floatOf(name);
        return v ? *v : material->GetFloat(name, fallback);
    };
    auto c = [&](const std::string& name, Color fallback) {
        const std::optional<Color> v = colorOf(name);
        return v ? *v : material->GetColor(name, fallback);
    };
    const std::string& shader = material->shader;
    if (shader == "Sprites/GrayScale") {
        batch.shader = RenderShader::GrayScale;
        batch.amount = mathf::Clamp01(f("_EffectAmount", 1));
    } else if (shader == "Sprites/Overlay") {
        batch.shader = RenderShader::Overlay;
        batch.amount = mathf::Clamp01(f("_OverlayAmount", 0));
        batch.overlayColor = c("_OverlayColor", Color::White());
    } else if (shader == "Sprites/ScrollingBackground") {
        batch.shader = RenderShader::ScrollingBackground;
        // The mask amount sets how far the tint moves away from white: with an opaque red tint, 0
        // gives white, 0.5 gives (1, 0.5, 0.5) and 1 gives the full red.
        const float mask = mathf::Clamp01(f("_MaskAmount", 1));
        batch.mainTint = LerpColor(Color::White(), c("_MainTexColor", Color::White()), mask);
        Color sub = c("_SubTexColor", Color::White());
        sub.a *= mathf::Clamp01(f("_SubTexMaskAmount", 0));
        batch.subTint = sub;
        // Only the fraction of the offset is kept, as a whole tile of scroll looks the same as
        // none: 2.25 gives 0.25. Using floor rather than truncation keeps negative offsets in
        // range too, so -0.25 gives 0.75.
        const float offset = f("_SubTexScrollOffset", 0);
        batch.subScroll = offset - std::floor(offset);
        if (const Sprite* s = system.FindSprite(material->GetTexture("_SubTex"))) {
            batch.subImage = s->image;
            batch.subTileSize = {static_cast<float>(s->width), static_cast<float>(s->height)};
        }
    }
}

template <class Map>
auto Lookup(const Map& values) {
    // The map is captured by reference, so it must outlive the returned lambda.
    return [&values](const std::string& name) -> std::optional<typename Map::mapped_type> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// A root canvas or a sprite renderer in the main camera's drawing order.
struct Layer {
    int order = 0;
    bool isCanvas = false;
    size_t index = 0;
    // The drawing loop tests `particles` first, then `isCanvas`, and otherwise takes `sprite` as
    // set, so one of the three pointers is filled per layer and `isCanvas` must agree with it.
    SpriteRenderer* sprite = nullptr;
    const void* ui = nullptr;  // a root canvas or a SortingOverride: a group of UI commands
    ParticleSystem* particles = nullptr;
};

// A group of UI commands drawn together at one sorting order: a root canvas,
// or the part of one under a SortingOverride.
struct UiLayer {
    // Serves as an identity to look commands up by and is not dereferenced, so two overrides with
    // equal orders still form separate groups.
    const void* key = nullptr;
    int order = 0;
};

struct MaskShape {
    const GameObject* owner;
    std::vector<Vector2> corners;  // screen pixels
};

// What the passes of one frame share: the list they fill, the screen, and
// what the first passes gather for the later ones.
struct FrameContext {
    RenderSystem& system;
    RenderList& list;
    float sw, sh;  // the screen's size in pixels
    // The UI, by group (a root canvas, or the part of one under a SortingOverride), masks applied.
    std::map<const void*, std::vector<RenderCommand>> canvasCommands;
    std::vector<UiLayer> uiLayers;
    std::vector<MaskShape> masks;  // masks of the canvases gathered so far, by object
    // What the cameras draw.
    std::vector<Camera*> cameras;  // active, by depth
    Camera* main = nullptr;
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleSystem*> particleSystems;

    // Screen pixels with the origin at the top left, from the origin at the bottom left.
    Vector2 ToScreen(Vector2 bottomLeftOrigin) const { return {bottomLeftOrigin.x, sh - bottomLeftOrigin.y}; }
    Rect Viewport(const Camera& camera) const {
        const Rect v = camera.rect;
        return {v.x * sw, (1 - v.y - v.height) * sh, v.width * sw, v.height * sh};
    }
};

// --- 1. the UI ---------------------------------------------------------------

// The root canvas of a graphic's canvas.
Canvas* RootCanvas(Canvas* canvas) {
    Canvas* root = canvas;
    for (Canvas* up = root; up;) {
        root = up;
        GameObject* parent = up->gameObject()->Parent();
        up = parent ? parent->GetComponentInParent<Canvas>() : nullptr;
    }
    return root;
}

// Its group: the nearest SortingOverride at or above it inside the canvas, else the root canvas.
UiLayer GroupOf(const Graphic& g, const Canvas& root) {
    for (const GameObject* o = g.gameObject(); o && o != root.gameObject(); o = o->Parent())
        if (const SortingOverride* so = o->GetComponent<SortingOverride>(); so && so->enabled())
            return {so, so->sortingOrder};
    return {&root, root.sortingOrder};
}

// The masks above a graphic (enabled masks of its ancestors), intersected,
// in screen pixels; `masked` false when there is none.
template <class CanvasToScreen>
std::vector<Vector2> MasksAbove(const FrameContext& f, const Graphic& g, CanvasToScreen canvasToScreen, bool& masked) {
    std::vector<Vector2> inside;
    masked = false;
    if (!g.maskable) return inside;
    for (GameObject* o = g.gameObject()->Parent(); o; o = o->Parent()) {
        const Mask* m = o->GetComponent<Mask>();
        if (!m || !m->enabled()) continue;
        auto it = std::find_if(f.masks.rbegin(), f.masks.rend(), [o](const MaskShape& s) { return s.owner == o; });
        std::vector<Vector2> corners;
        if (it != f.masks.rend()) corners = it->corners;
        else if (auto* mrt = o->GetComponent<RectTransform>())  // a mask without a graphic of its own
            for (Vector2 corner : mrt->CanvasCorners()) corners.push_back(canvasToScreen(corner));
        inside = masked ? IntersectConvex(inside, corners) : corners;
        masked = true;
    }
    return inside;
}

// A label: its text command (the label's own space to the screen and its masks).
template <class CanvasToScreen>
RenderCommand LabelCommand(const Label& label, float scale, CanvasToScreen canvasToScreen, bool masked, bool inverted,
                           std::vector<Vector2> inside) {
    RenderCommand cmd;
    cmd.type = RenderCommand::Type::Text;
    cmd.text.label = &label;
    const Transform& t = label.transform();
    const Vector2 o = canvasToScreen(t.TransformPoint({0, 0, 0}).xy());
    cmd.text.origin = o;
    cmd.text.axisX = canvasToScreen(t.TransformPoint({1, 0, 0}).xy()) - o;
    cmd.text.axisY = canvasToScreen(t.TransformPoint({0, 1, 0}).xy()) - o;
    cmd.text.pixelsPerUnit = scale * std::max(std::abs(t.LossyScale().x), std::abs(t.LossyScale().y));
    cmd.text.masked = masked;
    cmd.text.maskInverted = inverted;
    cmd.text.mask = std::move(inside);
    return cmd;
}

// A picture: its batch with the graphic's material, its mesh (nine pieces for
// a sliced image) on the screen, cut by its masks; false when nothing is left.
template <class CanvasToScreen>
bool ImageCommand(FrameContext& f, UISystem::DrawItem& item, float scale, CanvasToScreen canvasToScreen, bool masked,
                  bool inverted, const std::vector<Vector2>& inside, RenderCommand& cmd) {
    const Graphic* g = item.graphic;
    cmd.type = RenderCommand::Type::Triangles;
    RenderBatch& batch = cmd.batch;
    const Sprite* sprite = f.system.FindSprite(item.sprite);
    if (sprite) batch.image = sprite->image;
    // A graphic's own material values come first, then those of the draw (masks).
    const auto ownFloat = Lookup(g->materialFloats());
    const auto drawFloat = Lookup(item.material.floats);
    ApplyMaterial(
        batch, f.system.FindMaterial(item.material.key),
        [&](const std::string& name) {
            const std::optional<float> v = ownFloat(name);
            return v ? v : drawFloat(name);
        },
        Lookup(g->materialColors()), f.system);
    if (batch.shader == RenderShader::ScrollingBackground) batch.subTileSize = batch.subTileSize * scale;
    // A sliced image is drawn in nine pieces from its sprite's border.
    if (const auto* image = dynamic_cast<const Image*>(g);
        image && sprite && image->type == Image::Type::Sliced && sprite->HasBorder()) {
        image->BuildSlicedMesh(item.mesh, {static_cast<float>(sprite->width), static_cast<float>(sprite->height)},
                               sprite->borderLeft, sprite->borderBottom, sprite->borderRight, sprite->borderTop);
        const Transform& t = g->transform();
        for (auto& v : item.mesh.vertices) v.position = t.TransformPoint(v.position).xy();
    }
    const auto& mesh = item.mesh;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Polygon tri;
        for (int k = 0; k < 3; ++k) {
            const auto& v = mesh.vertices[static_cast<size_t>(mesh.indices[i + k])];
            tri.push_back({canvasToScreen(v.position), v.color, {v.uv.x, 1 - v.uv.y}});
        }
        std::vector<Polygon> pieces;
        if (!masked) pieces.push_back(std::move(tri));
        else if (inverted) pieces = ClipOutside(tri, inside);
        else if (inside.size() >= 3) pieces.push_back(ClipInside(tri, inside));
        for (const Polygon& piece : pieces) {
            if (piece.size() < 3) continue;
            const int base = static_cast<int>(batch.vertices.size());
            batch.vertices.insert(batch.vertices.end(), piece.begin(), piece.end());
            for (size_t k = 1; k + 1 < piece.size(); ++k)
                for (size_t idx : {size_t{0}, k, k + 1}) batch.indices.push_back(base + static_cast<int>(idx));
        }
    }
    return !batch.indices.empty();
}

// The UI, gathered once: what each group of each canvas draws, in hierarchy order.
void GatherUi(FrameContext& f) {
    UISystem* ui = UISystem::Current();
    if (!ui) return;
    for (auto& item : ui->BuildDrawList()) {
        Graphic* g = item.graphic;
        RectTransform* rt = g->rectTransform();
        Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
        if (!canvas) continue;
        Canvas* root = RootCanvas(canvas);
        const UiLayer group = GroupOf(*g, *root);
        if (f.canvasCommands.find(group.key) == f.canvasCommands.end()) f.uiLayers.push_back(group);
        auto& out = f.canvasCommands[group.key];
        const float scale = root->ScaleFactor();
        auto canvasToScreen = [&](Vector2 c) { return f.ToScreen(c * scale); };

        if (item.writesStencil && rt) {
            MaskShape shape{g->gameObject(), {}};
            for (Vector2 corner : rt->CanvasCorners()) shape.corners.push_back(canvasToScreen(corner));
            f.masks.push_back(std::move(shape));
        }
        if (!item.visible) continue;

        bool masked = false;
        std::vector<Vector2> inside = MasksAbove(f, *g, canvasToScreen, masked);
        const bool inverted = item.material.GetInt("_StencilComp", 0) == static_cast<int>(StencilCompare::NotEqual);
        if (const auto* label = dynamic_cast<const Label*>(g)) {
            if (masked && !inverted && inside.size() < 3) continue;  // clipped away entirely
            out.push_back(LabelCommand(*label, scale, canvasToScreen, masked, inverted, std::move(inside)));
            continue;
        }
        RenderCommand cmd;
        if (ImageCommand(f, item, scale, canvasToScreen, masked, inverted, inside, cmd)) out.push_back(std::move(cmd));
    }
}

// --- 2. what the cameras draw --------------------------------------------------

void GatherScene(FrameContext& f, Scene& scene) {
    for (Camera* c : scene.FindComponents<Camera>())
        if (c->IsActiveAndEnabled()) f.cameras.push_back(c);
    std::stable_sort(f.cameras.begin(), f.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    f.main = Camera::Main();
    for (SpriteRenderer* r : scene.FindComponents<SpriteRenderer>())
        if (r->IsActiveAndEnabled() && !r->sprite.empty() && r->color.a > 0) f.sprites.push_back(r);
    for (ParticleSystem* ps : scene.FindComponents<ParticleSystem>())
        if (ps->IsActiveAndEnabled() && !ps->LiveParticles().empty()) f.particleSystems.push_back(ps);
}

// --- 3. each camera's layers ---------------------------------------------------

void DrawSprite(FrameContext& f, SpriteRenderer& r, const Camera& camera) {
    const Sprite* s = f.system.FindSprite(r.sprite);
    if (!s || s->pixelsPerUnit <= 0) return;
    RenderCommand cmd;
    cmd.viewport = f.Viewport(camera);
    cmd.clipped = true;
    RenderBatch& batch = cmd.batch;
    batch.image = s->image;
    ApplyMaterial(batch, f.system.FindMaterial(r.material), Lookup(r.floatProperties), Lookup(r.colorProperties),
                  f.system);
    const Vector2 size = s->WorldSize();
    const float x0 = -s->pivot.x * size.x, x1 = x0 + size.x;
    const float y0 = -s->pivot.y * size.y, y1 = y0 + size.y;
    const Transform& t = r.transform();
    const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    const Vector2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const Vector2 screen = f.ToScreen(camera.WorldToScreenPoint(t.TransformPoint(corners[k]), f.sw, f.sh));
        Vector2 uv = uvs[k];
        if (r.flipX) uv.x = 1 - uv.x;
        if (r.flipY) uv.y = 1 - uv.y;
        batch.vertices.push_back({screen, r.color, uv});
    }
    for (int i : {0, 1, 2, 2, 3, 0}) batch.indices.push_back(i);
    f.list.commands.push_back(std::move(cmd));
}

// One batch per particle system: a quad per live particle, turned and sized as it is now.
void DrawParticles(FrameContext& f, const ParticleSystem& ps, const Camera& camera) {
    const Sprite* s = f.system.FindSprite(ps.renderer.sprite);
    RenderCommand cmd;
    cmd.viewport = f.Viewport(camera);
    cmd.clipped = true;
    RenderBatch& batch = cmd.batch;
    if (s) batch.image = s->image;
    batch.additive = ps.renderer.additive;
    for (const Particle& p : ps.LiveParticles()) {
        const Vector3 centre = ps.WorldPosition(p);
        const float half = ps.CurrentSize(p) / 2;
        const Color color = ps.CurrentColor(p);
        if (half <= 0 || color.a <= 0) continue;
        const float c = std::cos(p.rotation * kDeg2Rad) * half, sn = std::sin(p.rotation * kDeg2Rad) * half;
        const Vector2 corners[4] = {{-c + sn, -sn - c}, {-c - sn, -sn + c}, {c - sn, sn + c}, {c + sn, sn - c}};
        const Vector2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        const int base = static_cast<int>(batch.vertices.size());
        for (int k = 0; k < 4; ++k)
            batch.vertices.push_back({f.ToScreen(camera.WorldToScreenPoint(
                                          {centre.x + corners[k].x, centre.y + corners[k].y, centre.z}, f.sw, f.sh)),
                                      color, uvs[k]});
        for (int i : {0, 1, 2, 2, 3, 0}) batch.indices.push_back(base + i);
    }
    if (!batch.indices.empty()) f.list.commands.push_back(std::move(cmd));
}

void DrawUiGroup(FrameContext& f, const void* key) {
    auto it = f.canvasCommands.find(key);
    if (it == f.canvasCommands.end()) return;
    for (auto& cmd : it->second) f.list.commands.push_back(std::move(cmd));
}

// The main camera: sprites, particle systems and UI groups merged by sorting
// order (a UI group after the sprites of its own order).
void DrawMainCameraLayers(FrameContext& f, const Camera& camera) {
    std::vector<Layer> layers;
    for (size_t i = 0; i < f.sprites.size(); ++i)
        layers.push_back({f.sprites[i]->sortingOrder, false, i, f.sprites[i], nullptr});
    for (size_t i = 0; i < f.uiLayers.size(); ++i)
        layers.push_back({f.uiLayers[i].order, true, i, nullptr, f.uiLayers[i].key});
    for (size_t i = 0; i < f.particleSystems.size(); ++i) {
        Layer layer{f.particleSystems[i]->renderer.sortingOrder, false, i, nullptr, nullptr};
        layer.particles = f.particleSystems[i];
        layers.push_back(layer);
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.order != b.order) return a.order < b.order;
        return !a.isCanvas && b.isCanvas;
    });
    for (const Layer& layer : layers) {
        if (layer.particles) {
            if (camera.cullingMask != 0) DrawParticles(f, *layer.particles, camera);
            continue;
        }
        if (layer.isCanvas) DrawUiGroup(f, layer.ui);
        else if (camera.cullingMask != 0) DrawSprite(f, *layer.sprite, camera);
    }
}

// Cameras by depth, each clearing its viewport; another camera than the main one draws the sprites alone.
void DrawCameras(FrameContext& f) {
    for (Camera* camera : f.cameras) {
        if (camera->clearSolidColor) {
            RenderCommand clear;
            clear.type = RenderCommand::Type::Clear;
            clear.viewport = f.Viewport(*camera);
            clear.clearColor = camera->backgroundColor;
            f.list.commands.push_back(clear);
        }
        if (camera != f.main) {
            if (camera->cullingMask != 0)
                for (SpriteRenderer* r : f.sprites) DrawSprite(f, *r, *camera);
            continue;
        }
        DrawMainCameraLayers(f, *camera);
    }
}

// --- 4. without a game camera: the UI alone, over whatever was cleared ---------

void DrawUiAlone(FrameContext& f) {
    std::stable_sort(f.uiLayers.begin(), f.uiLayers.end(),
                     [](const UiLayer& a, const UiLayer& b) { return a.order < b.order; });
    for (const UiLayer& l : f.uiLayers) DrawUiGroup(f, l.key);
}

}  // namespace

// Asks the callback first and the resource store second, caching only the store's answer, so the
// callback may change its mind between calls. The pointer to a store sprite belongs to the cache,
// which drops no entries here; callers must not delete it. Null means the key is empty or nothing
// was found.
const Sprite* RenderSystem::FindSprite(const std::string& key) {
    if (key.empty()) return nullptr;
    if (spriteLookup)
        if (const Sprite* s = spriteLookup(key)) return s;
    auto it = m_storeSprites.find(key);
    if (it == m_storeSprites.end()) {
        std::shared_ptr<const Sprite> sprite;
        if (ResourceStore* store = ResourceStore::Current()) sprite = Sprite::Load(*store, key, nullptr);
        it = m_storeSprites.emplace(key, sprite).first;  // none is remembered too: asked once
    }
    return it->second.get();
}

const Sprite* RenderSystem::FindInlineSprite(const RichRun& run, const std::string& labelSet) {
    if (!run.spriteName.empty()) return FindSprite(run.spriteName);
    if (run.spriteIndex < 0) return nullptr;
    const std::string name = SpriteSet::NameFor(run.spriteSet, labelSet);
    auto it = m_storeSpriteSets.find(name);
    if (it == m_storeSpriteSets.end()) {
        std::shared_ptr<const SpriteSet> set;
        if (ResourceStore* store = ResourceStore::Current()) set = SpriteSet::Load(*store, name, nullptr);
        it = m_storeSpriteSets.emplace(name, set).first;  // none is remembered too: asked once
    }
    const SpriteSet* set = it->second.get();
    if (!set || static_cast<size_t>(run.spriteIndex) >= set->sprites.size()) return nullptr;
    return FindSprite(set->sprites[static_cast<size_t>(run.spriteIndex)]);
}

// Follows the same order, caching and ownership as FindSprite, with null also remembered for a
// material the store lacks.
const Material* RenderSystem::FindMaterial(const std::string& key) {
    if (key.empty()) return nullptr;
    if (materialLookup)
        if (const Material* m = materialLookup(key)) return m;
    auto it = m_storeMaterials.find(key);
    if (it == m_storeMaterials.end()) {
        std::shared_ptr<const Material> material;
        if (ResourceStore* store = ResourceStore::Current()) material = Material::Load(*store, key, nullptr);
        it = m_storeMaterials.emplace(key, material).first;
    }
    return it->second.get();
}

void RenderSystem::OnRender() {
    // The target is borrowed, not owned: it has to stay alive until it is replaced through
    // SetTarget or cleared at shutdown.
    if (!m_target) return;
    const Platform* p = Platform::Current();
    if (!p) return;
    m_target->Draw(BuildFrame(p->ScreenWidth(), p->ScreenHeight()));
}

RenderList RenderSystem::BuildFrame(int screenWidth, int screenHeight) {
    RenderList list;
    list.screenWidth = screenWidth;
    list.screenHeight = screenHeight;
    Scene* scene = Scene::Current();
    if (!scene || screenWidth <= 0 || screenHeight <= 0) return list;
    FrameContext frame{
        *this, list, static_cast<float>(screenWidth), static_cast<float>(screenHeight), {}, {}, {}, {}, nullptr,
        {},    {}};
    GatherUi(frame);
    GatherScene(frame, *scene);
    DrawCameras(frame);
    if (!frame.main) DrawUiAlone(frame);
    return list;
}

}  // namespace engine
