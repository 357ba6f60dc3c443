/*
 * Turns JSON into a tree of TemplateNode and builds live object trees from it. Parsing has two
 * passes: ParseNodeInto reads the shape of the tree, and only if that added no error does
 * CheckComponents try the components' fields and reference paths. Both append to one error list,
 * and success means that its length has not changed. Instantiating goes through BuildCopy: Build
 * creates objects and components and gathers references, which are wired once the whole tree
 * exists.
 */
#include "engine/scene/Template.h"

#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

using nlohmann::json;

namespace {

// Accepts minCount to 3 numbers and writes out only on success, so a refused value leaves the
// caller's default standing. A missing z becomes 0 whatever out held: [3, 4] gives {3, 4, 0}.
bool ReadVec(const json& v, Vector3& out, size_t minCount) {
    if (!v.is_array() || v.size() < minCount || v.size() > 3) return false;
    float n[3] = {out.x, out.y, out.z};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        n[i] = v[i].get<float>();
    }
    out = {n[0], n[1], v.size() > 2 ? n[2] : 0.f};
    return true;
}

// How deep children may nest, and how deeply a component's fields may: far
// beyond any designed object, and well within the stack of the recursive reads.
constexpr size_t kMaxChildDepth = 64;
constexpr size_t kMaxFieldDepth = 32;

// `where` is the object's path; children append their name to it while they are
// read and take it off again, so paths cost no copy per level.
bool ParseNodeInto(const json& j, std::string& where, size_t depth, TemplateNode& node,
                   std::vector<std::string>& errors) {
    const size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back(where + ": expected an object");
        return false;
    }
    for (auto& [key, value] : j.items()) {
        if (key == "name") {
            if (value.is_string()) node.name = value.get<std::string>();
            else errors.push_back(where + ".name: expected a string");
        } else if (key == "active") {
            if (value.is_boolean()) node.active = value.get<bool>();
            else errors.push_back(where + ".active: expected true or false");
        } else if (key == "position") {
            if (!ReadVec(value, node.position, 2)) errors.push_back(where + ".position: expected [x, y] or [x, y, z]");
        } else if (key == "rotation") {
            if (value.is_number()) node.rotation = value.get<float>();
            else errors.push_back(where + ".rotation: expected a number of degrees");
        } else if (key == "scale") {
            Vector3 s{1, 1, 1};
            // ReadVec fills a missing z with 0, which would flatten the object, so a two-number
            // scale gets z 1 here: [2, 3] gives {2, 3, 1}.
            if (ReadVec(value, s, 2)) node.scale = {s.x, s.y, value.size() > 2 ? s.z : 1.f};
            else errors.push_back(where + ".scale: expected [x, y] or [x, y, z]");
        } else if (key == "components") {
            if (!value.is_array()) {
                errors.push_back(where + ".components: expected a list");
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                const json& c = value[i];
                const std::string cw = where + ".components[" + std::to_string(i) + "]";
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    errors.push_back(cw + ": expected an object with a \"type\"");
                    continue;
                }
                // Must come before the copy below, since copying a json value itself recurses once
                // per level.
                if (JsonDeeperThan(c, kMaxFieldDepth)) {
                    errors.push_back(cw + ": its fields nest more than " + std::to_string(kMaxFieldDepth) +
                                     " levels deep");
                    continue;
                }
                TemplateNode::ComponentData data;
                data.type = c["type"].get<std::string>();
                data.fields = c;
                // The type is already kept in data.type; left in, it would reach the field reader
                // as one more field.
                data.fields.erase("type");
                node.components.push_back(std::move(data));
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                errors.push_back(where + ".children: expected a list");
                continue;
            }
            // The root has depth 0, so an object at depth 63 may still have children and one at
            // depth 64 may not (65 > 64). An empty list passes at any depth.
            if (!value.empty() && depth + 1 > kMaxChildDepth) {
                errors.push_back(where + ".children: objects nest more than " + std::to_string(kMaxChildDepth) +
                                 " levels deep");
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                TemplateNode child;
                // Serves the error path only: an unnamed third child is shown as [2], while its
                // node.name stays empty.
                const std::string name =
                    value[i].is_object() && value[i].contains("name") && value[i]["name"].is_string()
                        ? value[i]["name"].get<std::string>()
                        : "[" + std::to_string(i) + "]";
                const size_t length = where.size();
                where += "/" + name;
                ParseNodeInto(value[i], where, depth + 1, child, errors);
                where.resize(length);
                node.children.push_back(std::move(child));
            }
        } else {
            errors.push_back(where + "." + key + ": unknown member of an object");
        }
    }
    return errors.size() == before;
}

// Walks down from the root one name at a time; an empty path or "." means the root itself. For
// "Body/Arm" it looks for Body among the root's children, then for Arm among Body's. Among
// siblings of the same name only the first is entered.
bool PathExists(const TemplateNode& root, std::string_view path) {
    if (path.empty() || path == ".") return true;
    const TemplateNode* node = &root;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        const TemplateNode* next = nullptr;
        for (const auto& child : node->children)
            if (child.name == head) {
                next = &child;
                break;
            }
        if (!next) return false;
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return true;
}

// Reads every component's fields once, so that a template that parses also instantiates.
void CheckComponents(const TemplateNode& root, const TemplateNode& node, std::string& where,
                     std::vector<std::string>& errors) {
    for (size_t i = 0; i < node.components.size(); ++i) {
        const auto& data = node.components[i];
        const std::string cw = where + " " + data.type;
        // A trial instance that exists just to run VisitFields against the data; it is destroyed
        // at the end of this turn of the loop and never joins an object.
        std::unique_ptr<Component> c = ComponentRegistry::Create(data.type);
        if (!c) {
            errors.push_back(cw + ": unknown component type");
            continue;
        }
        Fields reader = Fields::Reader(data.fields);
        c->VisitFields(reader);
        for (const auto& e : reader.Errors()) errors.push_back(cw + "." + e);
        for (const auto& unknown : reader.UnknownNames()) errors.push_back(cw + "." + unknown + ": no such field");
        // Paths are looked up from the template's root, not from the object holding the component,
        // as BuildCopy later does with root->Find.
        for (const auto& link : reader.Links())
            if (!PathExists(root, link.path))
                errors.push_back(cw + "." + link.field + ": no object \"" + link.path + "\" inside the template");
    }
    for (const auto& child : node.children) {
        const size_t length = where.size();
        where += "/" + child.name;
        CheckComponents(root, child, where, errors);
        where.resize(length);
    }
}

// Fills an object that already exists, then creates and fills its children. References are only
// collected here, because a component on the root may point at a child that is created later in
// this same walk.
void Build(const TemplateNode& node, GameObject* object, std::vector<std::pair<GameObject*, Fields::Link>>& links) {
    object->transform().SetLocalPosition(node.position);
    object->transform().SetLocalRotationZ(node.rotation);
    object->transform().SetLocalScale(node.scale);
    for (const auto& data : node.components) {
        std::unique_ptr<Component> c = ComponentRegistry::Create(data.type);
        if (!c) continue;  // Parse has reported it
        Fields reader = Fields::Reader(data.fields);
        c->VisitFields(reader);
        for (auto& link : reader.Links()) links.emplace_back(nullptr, std::move(link));
        object->AddComponent(std::move(c));
    }
    for (const auto& childNode : node.children) {
        GameObject* child = object->scene().CreateObject(childNode.name, object);
        child->SetActive(childNode.active);
        Build(childNode, child, links);
    }
}

}  // namespace

// errors may be null: messages then go to a local list, so failure is still noticed. If the
// caller's list held 3 messages before and holds 3 after, the parse succeeded.
std::optional<Template> Template::ParseNode(const json& node, const std::string& source,
                                            std::vector<std::string>* errors) {
    std::vector<std::string> local;
    std::vector<std::string>& errs = errors ? *errors : local;
    const size_t before = errs.size();
    Template t;
    t.m_source = source;
    std::string where =
        source + ": " +
        (node.is_object() && node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                               : std::string("root"));
    ParseNodeInto(node, where, 0, t.m_root, errs);
    // On a malformed tree the second pass would add misleading follow-on errors, such as a missing
    // reference target whose children list was refused.
    if (errs.size() == before) {
        where = source + ": " + t.m_root.name;
        CheckComponents(t.m_root, t.m_root, where, errs);
    }
    if (errs.size() != before) return std::nullopt;
    return t;
}

// Looks at the "root" member alone; other members, such as "kind", are neither read nor refused
// here.
std::optional<Template> Template::Parse(const json& doc, const std::string& source, std::vector<std::string>* errors) {
    std::vector<std::string> local;
    std::vector<std::string>& errs = errors ? *errors : local;
    if (!doc.is_object() || !doc.contains("root")) {
        errs.push_back(source + ": a template needs a \"root\" object");
        return std::nullopt;
    }
    return ParseNode(doc["root"], source, &errs);
}

std::vector<std::string> Template::RootComponentTypes() const {
    std::vector<std::string> out;
    for (const auto& c : m_root.components) out.push_back(c.type);
    return out;
}

bool Template::RootHasComponent(std::string_view type) const {
    for (const auto& c : m_root.components)
        if (c.type == type) return true;
    return false;
}

namespace {

// Builds the copy switched off, places it with `place`, wires its references,
// then switches it on: Awake and OnEnable see the copy where it stands.
template <class Place>
GameObject* BuildCopy(const Template& tmpl, GameObject* parent, Place place) {
    // Without a current scene there is nowhere to build, so both forms of Instantiate can return
    // nullptr.
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    // Built switched off, so that no step runs before every field and reference is set.
    GameObject* root = scene->CreateObject(tmpl.Root().name, parent);
    root->SetActive(false);
    std::vector<std::pair<GameObject*, Fields::Link>> links;
    Build(tmpl.Root(), root, links);
    // Has to follow Build, which writes the template's local position and rotation to the root and
    // would overwrite the placement.
    place(root->transform());
    for (auto& [unused, link] : links) {
        // Looked up under this copy's root, so the reference lands on the copy's own objects. A
        // target that does not fit is reported, and the copy is still finished and returned.
        GameObject* target = root->Find(link.path);
        if (!link.set(target))
            ReportProblem(tmpl.Source() + ": " + link.field + ": \"" + link.path +
                          "\" does not hold what the field needs");
    }
    root->SetActive(tmpl.Root().active);
    return root;
}

}  // namespace

// position and rotationZ are world values even with a parent: under an unturned, unscaled parent
// at (10, 0, 0), position (12, 0, 0) becomes local (2, 0, 0). The scale still comes from the
// template.
GameObject* Instantiate(const Template& tmpl, Vector3 position, float rotationZ, GameObject* parent) {
    return BuildCopy(tmpl, parent, [&](Transform& t) {
        t.SetPosition(position);
        t.SetRotationZ(rotationZ);
    });
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent) {
    // Without a place given, the template's own position and rotation are local to the parent.
    return BuildCopy(tmpl, parent, [&](Transform& t) {
        t.SetLocalPosition(tmpl.Root().position);
        t.SetLocalRotationZ(tmpl.Root().rotation);
    });
}

}  // namespace engine
