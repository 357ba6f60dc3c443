// Designer fields of a component. A component lists its fields once:
//
//   void VisitFields(engine::Fields& f) override {
//       Base::VisitFields(f);
//       f("speed", speed);
//       f("bodyRender", bodyRender);   // Ref<SpriteRenderer>: a path inside the template
//       f("root", root);               // ObjectRef: a path inside the template
//   }
//
// The same list reads a template's JSON (references are wired after the whole
// copy is built, by paths relative to the template's root: "" or "." is the
// root, "Body/Shield" a descendant) and writes the values out for inspection.
#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

namespace engine {

class GameObject;
class Component;

class Fields {
public:
    enum class Mode { Read, Write };

    // A reference to wire once the copy is built: `path` inside the tree, and
    // a setter that answers false when the object there does not fit.
    struct Link {
        std::string field;
        std::string path;
        std::function<bool(GameObject*)> set;
    };

    static Fields Reader(const nlohmann::json& source) { return Fields(Mode::Read, &source, nullptr); }
    static Fields Writer(nlohmann::json& target) { return Fields(Mode::Write, nullptr, &target); }

    Mode mode() const { return m_mode; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    std::vector<Link>& Links() { return m_links; }
    // Member names of the source that no field took (read mode).
    std::vector<std::string> UnknownNames(const std::vector<std::string>& ignore = {}) const;

    void operator()(const char* name, bool& v);
    void operator()(const char* name, int& v);
    void operator()(const char* name, float& v);
    void operator()(const char* name, std::string& v);
    void operator()(const char* name, Vector2& v);
    void operator()(const char* name, Vector3& v);
    void operator()(const char* name, Color& v);
    void operator()(const char* name, Rect& v);
    void operator()(const char* name, ObjectRef& v);

    template <class T>
    void operator()(const char* name, Ref<T>& v) {
        ComponentField(name, v, [](GameObject* o) -> const Component* { return FindComponentOf<T>(o); });
    }

    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void operator()(const char* name, E& v) {
        int raw = static_cast<int>(v);
        (*this)(name, raw);
        v = static_cast<E>(raw);
    }

    template <class T>
    void operator()(const char* name, std::vector<T>& v) {
        if (m_mode == Mode::Write) {
            nlohmann::json arr = nlohmann::json::array();
            for (auto& item : v) {
                nlohmann::json slot = nlohmann::json::object();
                Fields sub = Writer(slot);
                sub("v", item);
                arr.push_back(slot["v"]);
            }
            (*m_target)[name] = std::move(arr);
            return;
        }
        const nlohmann::json* src = Take(name);
        if (!src) return;
        if (!src->is_array()) {
            Fail(name, "expected a list");
            return;
        }
        v.clear();
        v.resize(src->size());
        for (size_t i = 0; i < src->size(); ++i) {
            nlohmann::json slot = {{"v", (*src)[i]}};
            Fields sub = Reader(slot);
            sub("v", v[i]);
            for (auto& e : sub.m_errors)
                m_errors.push_back(std::string(name) + "[" + std::to_string(i) + "]" + e.substr(1));
            for (auto& link : sub.m_links) {
                link.field = std::string(name) + "[" + std::to_string(i) + "]";
                m_links.push_back(std::move(link));
            }
        }
    }

    // A record that lists its own members with VisitFields(Fields&) (a burst of a
    // particle system): read and written as a nested object, also inside lists.
    template <class T>
    requires(!std::is_base_of_v<Component, T> && requires(T & t, Fields& f) { t.VisitFields(f); }) void operator()(
        const char* name, T& v) {
        Struct(name, [&v](Fields& sub) { v.VisitFields(sub); });
    }

    // A nested record: fn(Fields&) lists its members.
    template <class Fn>
    void Struct(const char* name, Fn&& fn) {
        if (m_mode == Mode::Write) {
            nlohmann::json obj = nlohmann::json::object();
            Fields sub = Writer(obj);
            fn(sub);
            (*m_target)[name] = std::move(obj);
            return;
        }
        const nlohmann::json* src = Take(name);
        if (!src) return;
        if (!src->is_object()) {
            Fail(name, "expected an object");
            return;
        }
        Fields sub = Reader(*src);
        fn(sub);
        for (auto& e : sub.m_errors) m_errors.push_back(std::string(name) + "." + e);
        for (const auto& unknown : sub.UnknownNames())
            m_errors.push_back(std::string(name) + "." + unknown + ": no such field");
        for (auto& link : sub.m_links) {
            link.field = std::string(name) + "." + link.field;
            m_links.push_back(std::move(link));
        }
    }

    // Records a read error for `name` (used by custom readers).
    void Fail(const std::string& name, const std::string& what) {
        // Built by appending: GCC 12 at -O2 warns (falsely) about operator+ on the temporary here.
        std::string message;
        message.reserve(name.size() + 2 + what.size());
        message.append(name).append(": ").append(what);
        m_errors.push_back(std::move(message));
    }
    // The raw member of the source (read mode), marking it as taken; nullptr if absent.
    const nlohmann::json* Take(const char* name);

private:
    Fields(Mode mode, const nlohmann::json* source, nlohmann::json* target)
        : m_mode(mode), m_source(source), m_target(target) {}

    template <class T>
    static const Component* FindComponentOf(GameObject* o);
    void ComponentField(const char* name, ComponentRefBase& ref, const Component* (*find)(GameObject*));

    Mode m_mode;
    const nlohmann::json* m_source;
    nlohmann::json* m_target;
    std::vector<std::string> m_taken;
    std::vector<std::string> m_errors;
    std::vector<Link> m_links;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

namespace engine {
template <class T>
const Component* Fields::FindComponentOf(GameObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace engine
