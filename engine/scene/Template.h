// Templates: designer-set object trees stored as data. A template asset is
//
//   {"kind": "Template",
//    "root": {"name": "Army", "active": true,
//             "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1],
//             "components": [{"type": "Army_v2", "moveSpeed": 2.0, "body": "Body"}],
//             "children": [{"name": "Body", ...}]}}
//
// Parse checks it completely (known component types, every field of the right
// type, no unknown field, every reference path inside the tree). Instantiate
// builds a fresh tree: components with their designer fields, references wired
// to the copy's own objects, then the steps of a new active object run.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct TemplateNode {
    std::string name;
    bool active = true;
    Vector3 position{0, 0, 0};
    float rotation = 0;
    Vector3 scale{1, 1, 1};
    struct ComponentData {
        std::string type;
        nlohmann::json fields;  // the component's members except "type"
    };
    std::vector<ComponentData> components;
    std::vector<TemplateNode> children;
};

class Template {
public:
    // `source` names the file in messages. Errors get one line each, naming the object path and field.
    static std::optional<Template> Parse(const nlohmann::json& doc, const std::string& source,
                                         std::vector<std::string>* errors);
    // Parses a single object node (the "root" member's form); used for scene files.
    static std::optional<Template> ParseNode(const nlohmann::json& node, const std::string& source,
                                             std::vector<std::string>* errors);

    const TemplateNode& Root() const { return m_root; }
    const std::string& Name() const { return m_root.name; }
    const std::string& Source() const { return m_source; }
    // Type names of the root's components.
    std::vector<std::string> RootComponentTypes() const;
    bool RootHasComponent(std::string_view type) const;

private:
    TemplateNode m_root;
    std::string m_source;
};

// A fresh copy under `parent` (nullptr: a scene root). Problems wiring
// references are reported (ReportProblem) and leave those references none.
GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
GameObject* Instantiate(const Template& tmpl, Vector3 position, float rotationZ, GameObject* parent = nullptr);

}  // namespace engine
