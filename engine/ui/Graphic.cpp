/*
 * Keeps a graphic's colour, material key and own material values, and turns them into a mesh and a
 * material to draw with. Setters raise dirty flags, and BuildMesh runs the virtual OnPopulateMesh
 * and lowers them again. The stencil values are worked out from the parents on each request, so
 * they follow the masks as they stand at that moment.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Graphic);

void UIMesh::AddQuad(Vector2 min, Vector2 max, Color color, Vector2 uvMin, Vector2 uvMax) {
    // Indices are offset by the vertices already present, so quads can be appended: a second quad
    // gets base 4 and adds 4, 5, 6, 6, 7, 4.
    const int base = static_cast<int>(vertices.size());
    vertices.push_back({{min.x, min.y}, color, {uvMin.x, uvMin.y}});
    vertices.push_back({{min.x, max.y}, color, {uvMin.x, uvMax.y}});
    vertices.push_back({{max.x, max.y}, color, {uvMax.x, uvMax.y}});
    vertices.push_back({{max.x, min.y}, color, {uvMax.x, uvMin.y}});
    for (int i : {0, 1, 2, 2, 3, 0}) indices.push_back(base + i);
}

void Graphic::VisitFields(Fields& f) {
    f("color", m_color);
    f("material", m_material);
    f("raycastTarget", raycastTarget);
    f("maskable", maskable);
}

void Graphic::SetColor(Color c) {
    if (c == m_color) return;
    m_color = c;
    SetVerticesDirty();
}

void Graphic::SetMaterial(std::string key) {
    if (key == m_material) return;
    m_material = std::move(key);
    SetMaterialDirty();
}

namespace {
template <class T>
void SetValue(std::map<std::string, T, std::less<>>& values, std::string_view property, T value) {
    // The transparent comparator finds the entry by string_view; a std::string key is built only
    // for the first value of a property.
    if (auto it = values.find(property); it != values.end()) it->second = value;
    else values.emplace(std::string(property), value);
}
}  // namespace

void Graphic::SetMaterialFloat(std::string_view property, float value) {
    SetValue(m_materialFloats, property, value);
    SetMaterialDirty();
}

void Graphic::SetMaterialColor(std::string_view property, Color value) {
    SetValue(m_materialColors, property, value);
    SetMaterialDirty();
}

float Graphic::GetMaterialFloat(std::string_view property, float fallback) const {
    auto it = m_materialFloats.find(property);
    return it == m_materialFloats.end() ? fallback : it->second;
}

Color Graphic::GetMaterialColor(std::string_view property, Color fallback) const {
    auto it = m_materialColors.find(property);
    return it == m_materialColors.end() ? fallback : it->second;
}

void Graphic::ClearMaterialValues() {
    m_materialFloats.clear();
    m_materialColors.clear();
    SetMaterialDirty();
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

int Graphic::MaskDepth() const {
    // With maskable off the depth is 0, which GetMaterialForRendering turns into an unclipped
    // material.
    if (!maskable) return 0;
    int depth = 0;
    // A mask clips its children, not the graphic it sits beside.
    for (GameObject* o = gameObject()->Parent(); o; o = o->Parent())
        if (const Mask* m = o->GetComponent<Mask>(); m && m->enabled()) ++depth;
    return depth;
}

UIMaterial Graphic::GetMaterialForRendering() const {
    UIMaterial m;
    m.key = m_material;
    const int depth = MaskDepth();
    m.SetInt("_Stencil", depth);
    // Under two enabled masks this draws only where the stencil equals 2, inside both; at depth 0
    // the test passes everywhere.
    m.SetInt("_StencilComp", static_cast<int>(depth > 0 ? StencilCompare::Equal : StencilCompare::Always));
    return m;
}

void Graphic::BuildMesh(UIMesh& mesh) {
    mesh.Clear();
    OnPopulateMesh(mesh);
    m_verticesDirty = false;
    // The material flag is lowered here too, although only the mesh was built, so a renderer that
    // caches materials has to read MaterialDirty() before calling BuildMesh.
    m_materialDirty = false;
}

void Graphic::OnPopulateMesh(UIMesh& mesh) {
    const RectTransform* rt = rectTransform();
    // Without a rectangle the mesh stays empty.
    if (!rt) return;
    const Rect r = rt->rect();
    mesh.AddQuad({r.x, r.y}, {r.x + r.width, r.y + r.height}, m_color);
}

}  // namespace engine
