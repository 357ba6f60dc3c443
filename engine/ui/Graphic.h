// The base of everything the UI draws and hit-tests: a colour, a material (by
// key), whether it takes touches (raycastTarget) and whether masks above it
// clip it (maskable). A graphic needs a RectTransform on its object; touches
// are tested against that rectangle, whatever the graphic draws (an invisible
// graphic with raycastTarget still takes touches; alpha does not matter).
//
// Drawing: BuildMesh fills a UIMesh in the element's own space (OnPopulateMesh
// gives a plain quad of the rectangle; Image and Label give their own), and
// GetMaterialForRendering answers the material with the stencil settings of
// the masks above it. Setters mark the graphic dirty for a renderer to cache.
#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// Stencil comparisons of the "_StencilComp" material property.
enum class StencilCompare : int {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8
};

// A material as a draw call uses it: the designer material's key and the
// integer and float properties set on top of it ("_Stencil", "_StencilComp").
// The integer properties are few ("_Stencil", "_StencilComp"), so they are
// kept in place, not in a map: every draw item and every graphic a hit test
// lands on makes one of these, and that should not allocate.
struct UIMaterial {
    template <class T>
    struct Properties {
        static constexpr size_t kCapacity = 4;
        std::array<std::pair<std::string, T>, kCapacity> items{};
        size_t count = 0;
        std::map<std::string, T> more;  // past kCapacity
        void Set(const std::string& name, T value) {
            for (size_t i = 0; i < count; ++i)
                if (items[i].first == name) {
                    items[i].second = value;
                    return;
                }
            if (auto it = more.find(name); it != more.end()) it->second = value;
            else if (count < kCapacity) items[count++] = {name, value};
            else more[name] = value;
        }
        const T* Find(const std::string& name) const {
            for (size_t i = 0; i < count; ++i)
                if (items[i].first == name) return &items[i].second;
            auto it = more.find(name);
            return it == more.end() ? nullptr : &it->second;
        }
    };
    std::string key;
    Properties<int> ints;
    std::map<std::string, float> floats;  // set only by a few effects; not made by the hit test
    void SetInt(const std::string& name, int value) { ints.Set(name, value); }
    int GetInt(const std::string& name, int fallback = 0) const {
        const int* v = ints.Find(name);
        return v ? *v : fallback;
    }
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
};

// The triangles of a graphic, in the element's own space.
struct UIMesh {
    struct Vertex {
        Vector2 position;
        Color color;
        Vector2 uv;
    };
    std::vector<Vertex> vertices;
    std::vector<int> indices;  // three per triangle
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddQuad(Vector2 min, Vector2 max, Color color, Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});
    bool Empty() const { return indices.empty(); }
};

class Graphic : public Component {
public:
    void VisitFields(Fields& f) override;

    Color color() const { return m_color; }
    void SetColor(Color c);
    const std::string& material() const { return m_material; }
    void SetMaterial(std::string key);
    bool raycastTarget = true;
    bool maskable = true;

    RectTransform* rectTransform() const;

    // Values of this graphic's material for this graphic alone, over the
    // material's own (the "_OverlayAmount" of a flashing button, the scroll
    // offset of the background, "_EffectAmount" of a grey one): the renderer
    // draws with them. Setting a value already there allocates nothing.
    void SetMaterialFloat(std::string_view property, float value);
    void SetMaterialColor(std::string_view property, Color value);
    // The value set on this graphic, else `fallback`.
    float GetMaterialFloat(std::string_view property, float fallback = 0) const;
    Color GetMaterialColor(std::string_view property, Color fallback = Color::White()) const;
    void ClearMaterialValues();
    const std::map<std::string, float, std::less<>>& materialFloats() const { return m_materialFloats; }
    const std::map<std::string, Color, std::less<>>& materialColors() const { return m_materialColors; }

    // The material to draw with: the designer material plus the stencil
    // settings of the masks above (Equal to their depth when clipped by any).
    virtual UIMaterial GetMaterialForRendering() const;
    // The triangles to draw, in the element's own space.
    void BuildMesh(UIMesh& mesh);

    // Redraw requests: the renderer rebuilds what is dirty.
    virtual void SetVerticesDirty() { m_verticesDirty = true; }
    virtual void SetMaterialDirty() { m_materialDirty = true; }
    bool VerticesDirty() const { return m_verticesDirty; }
    bool MaterialDirty() const { return m_materialDirty; }

    // How many enabled masks above this graphic clip it.
    int MaskDepth() const;

protected:
    virtual void OnPopulateMesh(UIMesh& mesh);
    void OnEnable() override {
        SetVerticesDirty();
        SetMaterialDirty();
    }

    Color m_color{1, 1, 1, 1};
    std::string m_material;
    std::map<std::string, float, std::less<>> m_materialFloats;
    std::map<std::string, Color, std::less<>> m_materialColors;
    bool m_verticesDirty = true;
    bool m_materialDirty = true;
};

}  // namespace engine
