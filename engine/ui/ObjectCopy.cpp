/*
 * Copies an object tree in three passes. CopyTree first makes the objects and notes which copy
 * belongs to which original; then each component is made from its registered type and filled by
 * writing the original's fields to JSON and reading them back; last, the references collected by
 * those reads are resolved through the noted pairs. The new root stays switched off during all of
 * this and takes the original's active flag at the end.
 */
#include "engine/ui/ObjectCopy.h"

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Records each pair before going down, so that afterwards the map holds the whole tree, the root
// included.
void CopyTree(GameObject* from, GameObject* to, std::map<const GameObject*, GameObject*>& copies) {
    copies[from] = to;
    to->transform().SetLocalPosition(from->transform().LocalPosition());
    to->transform().SetLocalRotationZ(from->transform().LocalRotationZ());
    to->transform().SetLocalScale(from->transform().LocalScale());
    for (GameObject* child : from->Children()) {
        GameObject* copy = to->scene().CreateObject(child->name(), to);
        copy->SetActive(child->activeSelf());
        CopyTree(child, copy, copies);
    }
}

// The registered name of a component's type: the name it was made by, or, for
// one made in code, the registered type whose instances have the same dynamic type.
std::string TypeNameOf(const Component& component) {
    if (!component.TypeName().empty()) return component.TypeName();
    // Built once, on the first component without a type name, by making one instance of every
    // registered type; a type registered later is not found here. If two names make the same type,
    // the first one stays.
    static const std::map<std::type_index, std::string> byType = [] {
        std::map<std::type_index, std::string> out;
        for (const std::string& name : ComponentRegistry::Names())
            if (auto probe = ComponentRegistry::Create(name)) out.emplace(std::type_index(typeid(*probe)), name);
        return out;
    }();
    auto it = byType.find(std::type_index(typeid(component)));
    return it == byType.end() ? std::string() : it->second;
}

}  // namespace

GameObject* CopyObject(GameObject* original, GameObject* parent) {
    if (!original) return nullptr;
    Scene& scene = original->scene();
    GameObject* root = scene.CreateObject(original->name(), parent);
    root->SetActive(false);
    std::map<const GameObject*, GameObject*> copies;
    CopyTree(original, root, copies);

    // Components first, references after, so a reference can reach any component of the copy.
    const std::string rootPath = original->Path();
    std::vector<Fields::Link> links;
    // The map is ordered by address, so objects are not visited parent first; within one object
    // the components keep their order.
    for (auto& [from, to] : copies) {
        for (const auto& component : from->Components()) {
            const std::string typeName = TypeNameOf(*component);
            if (typeName.empty()) {
                ReportProblem("copy of \"" + rootPath + "\": a component of \"" + from->Path() +
                              "\" has no registered type and is left out");
                continue;
            }
            std::unique_ptr<Component> made = ComponentRegistry::Create(typeName);
            if (!made) continue;
            nlohmann::json data = nlohmann::json::object();
            Fields writer = Fields::Writer(data);
            component->VisitFields(writer);
            Fields reader = Fields::Reader(data);
            made->VisitFields(reader);
            for (auto& link : reader.Links()) links.push_back(std::move(link));
            // Set before AddComponent, so the component joins its object already in the original's
            // enabled state.
            made->SetEnabled(component->enabled());
            to->AddComponent(std::move(made));
        }
    }
    for (auto& link : links) {
        // Written references are paths from the scene root; those inside the original map to the copy.
        GameObject* target = nullptr;
        // With the root at "Menu/Item", "Menu/Item/Icon" becomes Find("Icon") inside the original
        // and then its copy. The added slash keeps a sibling such as "Menu/Item2" out of this
        // branch.
        if (link.path == rootPath) target = root;
        else if (link.path.rfind(rootPath + "/", 0) == 0) {
            GameObject* inside = original->Find(link.path.substr(rootPath.size() + 1));
            auto it = copies.find(inside);
            target = it == copies.end() ? nullptr : it->second;
        } else {
            target = scene.Find(link.path);
        }
        // A path that led nowhere is passed on as nullptr, and the link's own answer decides
        // whether that is reported.
        if (!link.set(target))
            ReportProblem("copy of \"" + rootPath + "\": " + link.field + ": \"" + link.path + "\" could not be wired");
    }
    root->SetActive(original->activeSelf());
    return root;
}

}  // namespace engine
