/*
 * Turns the current scene into a flat list of drawing commands in screen pixels, with y running
 * down, and OnRender hands that list to the target. BuildFrame first takes the UI draw list, cuts
 * it by its masks and files the resulting commands under a root canvas or a SortingOverride. It
 * then goes through the cameras and adds clears, sprites, particles and the stored UI groups. The
 * UI has to be gathered first, because the camera pass moves those groups into the list instead of
 * building them. FindSprite and FindMaterial resolve keys along the way, and their caches last
 * from frame to frame.
 */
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
    // Without a scene or with an empty screen the list carries the screen size and no commands,
    // not even a clear.
    if (!scene || screenWidth <= 0 || screenHeight <= 0) return list;
    const float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
    // Flips y from a bottom-left to a top-left origin: on a screen 720 high, y 100 becomes 620.
    auto toScreen = [sh](Vector2 bottomLeftOrigin) { return Vector2{bottomLeftOrigin.x, sh - bottomLeftOrigin.y}; };

    // The UI, gathered once: what each canvas draws, masks applied.
    std::map<const void*, std::vector<RenderCommand>> canvasCommands;
    std::vector<UiLayer> uiLayers;
    if (UISystem* ui = UISystem::Current()) {
        std::vector<MaskShape> masks;  // masks of the current canvas, by object
        for (auto& item : ui->BuildDrawList()) {
            Graphic* g = item.graphic;
            RectTransform* rt = g->rectTransform();
            Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
            if (!canvas) continue;
            Canvas* root = canvas;
            // Climbs to the outermost canvas. Each search starts from the parent object, so it
            // moves upward every time and ends when no canvas is left above.
            for (Canvas* up = root; up;) {
                root = up;
                GameObject* parent = up->gameObject()->Parent();
                up = parent ? parent->GetComponentInParent<Canvas>() : nullptr;
            }
            // Its group: the nearest SortingOverride at or above it inside the canvas, else the root canvas.
            UiLayer group{root, root->sortingOrder};
            // The walk stops short of the root canvas's own object, so an override placed there
            // has no effect; the canvas's sortingOrder applies.
            for (GameObject* o = g->gameObject(); o && o != root->gameObject(); o = o->Parent())
                if (const SortingOverride* so = o->GetComponent<SortingOverride>(); so && so->enabled()) {
                    group = {so, so->sortingOrder};
                    break;
                }
            // This test must come before the operator[] below, which would create the entry. It
            // lists each group once, in the order first met, and the stable sorts later keep that
            // order between equal sorting orders.
            if (canvasCommands.find(group.key) == canvasCommands.end()) uiLayers.push_back(group);
            auto& out = canvasCommands[group.key];
            const float scale = root->ScaleFactor();
            // Canvas units are scaled to pixels before the flip: with scale 2 on a screen 720
            // high, (100, 50) becomes (200, 620).
            auto canvasToScreen = [&](Vector2 c) { return toScreen(c * scale); };

            // Recorded before the visibility test, so a mask whose own graphic is not shown still
            // cuts what lies under it.
            if (item.writesStencil && rt) {
                MaskShape shape{g->gameObject(), {}};
                for (Vector2 corner : rt->CanvasCorners()) shape.corners.push_back(canvasToScreen(corner));
                masks.push_back(std::move(shape));
            }
            if (!item.visible) continue;

            // The masks above this graphic (enabled masks of its ancestors), intersected.
            std::vector<Vector2> inside;
            // Kept apart from `inside` because masks that do not overlap leave an empty polygon.
            // That has to hide the graphic, whereas an empty polygon without this flag means no
            // mask at all.
            bool masked = false;
            if (g->maskable) {
                // Starts at the parent, so a mask does not cut its own graphic. The shape recorded
                // from the draw list is preferred, and the latest one for that object wins.
                for (GameObject* o = g->gameObject()->Parent(); o; o = o->Parent()) {
                    const Mask* m = o->GetComponent<Mask>();
                    if (!m || !m->enabled()) continue;
                    auto it = std::find_if(masks.rbegin(), masks.rend(), [o](const MaskShape& s) { return s.owner == o; });
                    std::vector<Vector2> corners;
                    if (it != masks.rend()) corners = it->corners;
                    else if (auto* mrt = o->GetComponent<RectTransform>())  // a mask without a graphic of its own
                        for (Vector2 corner : mrt->CanvasCorners()) corners.push_back(canvasToScreen(corner));
                    inside = masked ? IntersectConvex(inside, corners) : corners;
                    masked = true;
                }
            }
            const bool inverted =
                item.material.GetInt("_StencilComp", 0) == static_cast<int>(StencilCompare::NotEqual);

            if (const auto* label = dynamic_cast<const Label*>(g)) {
                // An inverted label goes on, since an empty mask area hides none of it.
                if (masked && !inverted && inside.size() < 3) continue;  // clipped away entirely
                RenderCommand cmd;
                cmd.type = RenderCommand::Type::Text;
                cmd.text.label = label;
                const Transform& t = g->transform();
                // Text is not cut into triangles here. The label goes out with its origin, its two
                // unit axes in pixels and the mask polygon. Subtracting the origin leaves pure
                // directions that carry rotation, scale and the y flip: unrotated, at canvas scale
                // 2 and own scale 1, axisX is (2, 0) and axisY is (0, -2).
                const Vector2 o = canvasToScreen(t.TransformPoint({0, 0, 0}).xy());
                cmd.text.origin = o;
                cmd.text.axisX = canvasToScreen(t.TransformPoint({1, 0, 0}).xy()) - o;
                cmd.text.axisY = canvasToScreen(t.TransformPoint({0, 1, 0}).xy()) - o;
                // The larger axis wins, and abs keeps mirrored objects positive: canvas scale 1.5
                // with a lossy scale of (-2, 1) gives 3.
                cmd.text.pixelsPerUnit = scale * std::max(std::abs(t.LossyScale().x), std::abs(t.LossyScale().y));
                cmd.text.masked = masked;
                cmd.text.maskInverted = inverted;
                cmd.text.mask = inside;
                out.push_back(std::move(cmd));
                continue;
            }

            RenderCommand cmd;
            cmd.type = RenderCommand::Type::Triangles;
            RenderBatch& batch = cmd.batch;
            const Sprite* sprite = FindSprite(item.sprite);
            if (sprite) batch.image = sprite->image;
            // A graphic's own material values come first, then those of the draw (masks).
            const auto ownFloat = Lookup(g->materialFloats());
            const auto drawFloat = Lookup(item.material.floats);
            ApplyMaterial(
                batch, FindMaterial(item.material.key),
                [&](const std::string& name) {
                    const std::optional<float> v = ownFloat(name);
                    return v ? v : drawFloat(name);
                },
                Lookup(g->materialColors()), *this);
            // The tile size was set in image pixels; scaling it like the canvas keeps the pattern
            // in step with the graphic, so a tile of 64 at scale 2 covers 128 screen pixels.
            if (batch.shader == RenderShader::ScrollingBackground) batch.subTileSize = batch.subTileSize * scale;
            // A sliced image is drawn in nine pieces from its sprite's border.
            if (const auto* image = dynamic_cast<const Image*>(g);
                image && sprite && image->type == Image::Type::Sliced && sprite->HasBorder()) {
                // The sliced mesh is built in the image's local space, so its vertices go through
                // the transform here, before the triangles are read below.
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
                    // The v coordinate is flipped because the mesh counts it from the bottom and
                    // the batch from the top.
                    tri.push_back({canvasToScreen(v.position), v.color, {v.uv.x, 1 - v.uv.y}});
                }
                std::vector<Polygon> pieces;
                // Cutting a hole out of a triangle can leave several pieces, hence a list. With a
                // normal mask of fewer than three corners the list stays empty and the triangle
                // disappears.
                if (!masked) pieces.push_back(std::move(tri));
                else if (inverted) pieces = ClipOutside(tri, inside);
                else if (inside.size() >= 3) pieces.push_back(ClipInside(tri, inside));
                for (const Polygon& piece : pieces) {
                    if (piece.size() < 3) continue;
                    // Each piece is split into a fan around its first corner, which relies on the
                    // piece being convex: five corners give (0,1,2), (0,2,3) and (0,3,4). `base`
                    // shifts these past the vertices already in the batch.
                    const int base = static_cast<int>(batch.vertices.size());
                    batch.vertices.insert(batch.vertices.end(), piece.begin(), piece.end());
                    for (size_t k = 1; k + 1 < piece.size(); ++k)
                        for (size_t idx : {size_t{0}, k, k + 1}) batch.indices.push_back(base + static_cast<int>(idx));
                }
            }
            if (!batch.indices.empty()) out.push_back(std::move(cmd));
        }
    }

    std::vector<Camera*> cameras;
    for (Camera* c : scene->FindComponents<Camera>())
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    // Stable, so cameras of equal depth keep the order in which the scene returned them.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    Camera* main = Camera::Main();

    std::vector<SpriteRenderer*> sprites;
    for (SpriteRenderer* r : scene->FindComponents<SpriteRenderer>())
        if (r->IsActiveAndEnabled() && !r->sprite.empty() && r->color.a > 0) sprites.push_back(r);

    auto drawSprite = [&](SpriteRenderer& r, const Camera& camera) {
        const Sprite* s = FindSprite(r.sprite);
        if (!s || s->pixelsPerUnit <= 0) return;
        RenderCommand cmd;
        const Rect v = camera.rect;
        // The camera's rect is in fractions of the screen from the bottom left, while the viewport
        // is in pixels from the top left: y 0.25 and height 0.5 on a screen 720 high give a top of
        // 180 and a height of 360.
        cmd.viewport = {v.x * sw, (1 - v.y - v.height) * sh, v.width * sw, v.height * sh};
        cmd.clipped = true;
        RenderBatch& batch = cmd.batch;
        batch.image = s->image;
        ApplyMaterial(batch, FindMaterial(r.material), Lookup(r.floatProperties), Lookup(r.colorProperties), *this);
        const Vector2 size = s->WorldSize();
        // The pivot is a fraction of the size and lands on the object's origin: pivot (0.5, 0)
        // with size 2 by 3 spans x from -1 to 1 and y from 0 to 3.
        const float x0 = -s->pivot.x * size.x, x1 = x0 + size.x;
        const float y0 = -s->pivot.y * size.y, y1 = y0 + size.y;
        const Transform& t = r.transform();
        const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        // Matches the corners one by one: bottom left, top left, top right, bottom right, with v
        // growing downwards.
        const Vector2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            const Vector2 screen = toScreen(camera.WorldToScreenPoint(t.TransformPoint(corners[k]), sw, sh));
            Vector2 uv = uvs[k];
            // Flipping mirrors the image inside the quad and leaves the corners alone, so an
            // off-centre pivot does not shift the sprite.
            if (r.flipX) uv.x = 1 - uv.x;
            if (r.flipY) uv.y = 1 - uv.y;
            batch.vertices.push_back({screen, r.color, uv});
        }
        for (int i : {0, 1, 2, 2, 3, 0}) batch.indices.push_back(i);
        list.commands.push_back(std::move(cmd));
    };
    // One batch per particle system: a quad per live particle, turned and sized as it is now.
    auto drawParticles = [&](const ParticleSystem& ps, const Camera& camera) {
        const Sprite* s = FindSprite(ps.renderer.sprite);
        RenderCommand cmd;
        const Rect v = camera.rect;
        cmd.viewport = {v.x * sw, (1 - v.y - v.height) * sh, v.width * sw, v.height * sh};
        cmd.clipped = true;
        RenderBatch& batch = cmd.batch;
        if (s) batch.image = s->image;
        batch.additive = ps.renderer.additive;
        for (const Particle& p : ps.LiveParticles()) {
            const Vector3 centre = ps.WorldPosition(p);
            const float half = ps.CurrentSize(p) / 2;
            const Color color = ps.CurrentColor(p);
            if (half <= 0 || color.a <= 0) continue;
            // Both terms already include the half size, so the corners below are the square's
            // corners turned counterclockwise about the centre. With half 1 and 90 degrees, c is 0
            // and sn is 1, and the corner (-1, -1) moves to (1, -1).
            const float c = std::cos(p.rotation * kDeg2Rad) * half, sn = std::sin(p.rotation * kDeg2Rad) * half;
            const Vector2 corners[4] = {{-c + sn, -sn - c}, {-c - sn, -sn + c}, {c - sn, sn + c}, {c + sn, sn - c}};
            const Vector2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
            const int base = static_cast<int>(batch.vertices.size());
            for (int k = 0; k < 4; ++k)
                batch.vertices.push_back({toScreen(camera.WorldToScreenPoint(
                                              {centre.x + corners[k].x, centre.y + corners[k].y, centre.z}, sw, sh)),
                                          color, uvs[k]});
            for (int i : {0, 1, 2, 2, 3, 0}) batch.indices.push_back(base + i);
        }
        if (!batch.indices.empty()) list.commands.push_back(std::move(cmd));
    };
    std::vector<ParticleSystem*> particleSystems;
    for (ParticleSystem* ps : scene->FindComponents<ParticleSystem>())
        if (ps->IsActiveAndEnabled() && !ps->LiveParticles().empty()) particleSystems.push_back(ps);
    auto drawCanvas = [&](const void* c) {
        auto it = canvasCommands.find(c);
        if (it == canvasCommands.end()) return;
        // The commands are moved out, so a group can be drawn once per frame. That holds because
        // groups are drawn either in the main camera's pass or, when there is no main camera, at
        // the end.
        for (auto& cmd : it->second) list.commands.push_back(std::move(cmd));
    };

    for (Camera* camera : cameras) {
        const Rect v = camera->rect;
        if (camera->clearSolidColor) {
            RenderCommand clear;
            clear.type = RenderCommand::Type::Clear;
            clear.viewport = {v.x * sw, (1 - v.y - v.height) * sh, v.width * sw, v.height * sh};
            clear.clearColor = camera->backgroundColor;
            list.commands.push_back(clear);
        }
        if (camera != main) {
            // The mask counts only as zero or not: zero turns off sprites and particles for the
            // camera. Cameras other than the main one draw the sprites in gathered order, without
            // particles or UI.
            if (camera->cullingMask != 0)
                for (SpriteRenderer* r : sprites) drawSprite(*r, *camera);
            continue;
        }
        std::vector<Layer> layers;
        for (size_t i = 0; i < sprites.size(); ++i) layers.push_back({sprites[i]->sortingOrder, false, i, sprites[i], nullptr});
        for (size_t i = 0; i < uiLayers.size(); ++i) layers.push_back({uiLayers[i].order, true, i, nullptr, uiLayers[i].key});
        for (size_t i = 0; i < particleSystems.size(); ++i) {
            Layer layer{particleSystems[i]->renderer.sortingOrder, false, i, nullptr, nullptr};
            layer.particles = particleSystems[i];
            layers.push_back(layer);
        }
        // On equal orders canvases go last, and the stable sort keeps sprites ahead of particles
        // because they were added first. At order 0 the result is sprites, particles, then UI.
        std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
            if (a.order != b.order) return a.order < b.order;
            return !a.isCanvas && b.isCanvas;
        });
        for (const Layer& layer : layers) {
            if (layer.particles) {
                if (camera->cullingMask != 0) drawParticles(*layer.particles, *camera);
                continue;
            }
            if (layer.isCanvas) drawCanvas(layer.ui);
            else if (camera->cullingMask != 0) drawSprite(*layer.sprite, *camera);
        }
    }
    if (!main) {  // no game camera: the UI alone, over whatever was cleared
        std::stable_sort(uiLayers.begin(), uiLayers.end(),
                         [](const UiLayer& a, const UiLayer& b) { return a.order < b.order; });
        for (const UiLayer& l : uiLayers) drawCanvas(l.key);
    }
    return list;
}

}  // namespace engine
