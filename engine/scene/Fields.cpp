/*
 * Moves designer values between C++ fields and a JSON object, in the direction set by the mode.
 * Writing stores under the field's name; reading goes through Take, which also notes the name so
 * that UnknownNames can list what is left over. A missing member leaves the field's default, and a
 * wrong type records an error and leaves the value alone. References are queued as links, because
 * the objects they name may not be built yet.
 */
#include "engine/scene/Fields.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

using nlohmann::json;

// Notes the name before the caller checks the type, so a mistyped value is reported as an error
// but not also as an unknown name. The pointer leads into the source, which must outlive its use.
const json* Fields::Take(const char* name) {
    if (!m_source || !m_source->is_object()) return nullptr;
    auto it = m_source->find(name);
    if (it == m_source->end()) return nullptr;
    m_taken.emplace_back(name);
    return &*it;
}

// Meaningful only after the fields have been visited, since it reports the source's keys minus
// those taken and those in `ignore`.
std::vector<std::string> Fields::UnknownNames(const std::vector<std::string>& ignore) const {
    std::vector<std::string> out;
    if (!m_source || !m_source->is_object()) return out;
    for (auto& [key, value] : m_source->items()) {
        if (std::find(m_taken.begin(), m_taken.end(), key) != m_taken.end()) continue;
        if (std::find(ignore.begin(), ignore.end(), key) != ignore.end()) continue;
        out.push_back(key);
    }
    return out;
}

void Fields::operator()(const char* name, bool& v) {
    if (m_mode == Mode::Write) {
        (*m_target)[name] = v;
        return;
    }
    if (const json* s = Take(name)) {
        if (s->is_boolean()) v = s->get<bool>();
        else Fail(name, "expected true or false");
    }
}

void Fields::operator()(const char* name, int& v) {
    if (m_mode == Mode::Write) {
        (*m_target)[name] = v;
        return;
    }
    if (const json* s = Take(name)) {
        // 2 is accepted, but 2.0 is a floating-point number to the JSON library and is refused.
        // Enum fields come through here too.
        if (s->is_number_integer()) v = s->get<int>();
        else Fail(name, "expected a whole number");
    }
}

void Fields::operator()(const char* name, float& v) {
    if (m_mode == Mode::Write) {
        (*m_target)[name] = v;
        return;
    }
    if (const json* s = Take(name)) {
        if (s->is_number()) v = s->get<float>();
        else Fail(name, "expected a number");
    }
}

void Fields::operator()(const char* name, std::string& v) {
    if (m_mode == Mode::Write) {
        (*m_target)[name] = v;
        return;
    }
    if (const json* s = Take(name)) {
        // Null empties a string, whereas for a bool or a number it is an error.
        if (s->is_string()) v = s->get<std::string>();
        else if (s->is_null()) v.clear();
        else Fail(name, "expected a string");
    }
}

namespace {
// `out` needs room for maxCount values. Entries past the array's length keep the caller's presets,
// and a failure can leave `out` partly filled, so callers copy from it only on success.
bool ReadNumbers(const json& s, float* out, size_t minCount, size_t maxCount) {
    if (!s.is_array() || s.size() < minCount || s.size() > maxCount) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!s[i].is_number()) return false;
        out[i] = s[i].get<float>();
    }
    return true;
}
}  // namespace

void Fields::operator()(const char* name, Vector2& v) {
    if (m_mode == Mode::Write) {
        (*m_target)[name] = {v.x, v.y};
        return;
    }
    if (const json* s = Take(name)) {
        float n[2];
        if (ReadNumbers(*s, n, 2, 2)) v = {n[0], n[1]};
        else Fail(name, "expected [x, y]");
    }
}

void Fields::operator()(const char* name, Vector3& v) {
    if (m_mode == Mode::Write) {
        (*m_target)[name] = {v.x, v.y, v.z};
        return;
    }
    if (const json* s = Take(name)) {
        // The preset supplies a missing z: [4, 5] reads as (4, 5, 0), whatever z the field held
        // before.
        float n[3] = {0, 0, 0};
        if (ReadNumbers(*s, n, 2, 3)) v = {n[0], n[1], n[2]};
        else Fail(name, "expected [x, y] or [x, y, z]");
    }
}

void Fields::operator()(const char* name, Color& v) {
    // Written as four floats, so a copy keeps the colour exactly; read in either form.
    if (m_mode == Mode::Write) {
        (*m_target)[name] = {v.r, v.g, v.b, v.a};
        return;
    }
    if (const json* s = Take(name)) {
        // Alpha is preset to 1, so [1, 0, 0] reads as opaque red (1, 0, 0, 1).
        float n[4] = {1, 1, 1, 1};
        if (s->is_string()) {
            if (auto c = Color::Parse(s->get<std::string>())) v = *c;
            else Fail(name, "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a name)");
        } else if (ReadNumbers(*s, n, 3, 4)) {
            v = {n[0], n[1], n[2], n[3]};
        } else {
            Fail(name, "expected a colour (\"#RRGGBBAA\" or [r, g, b, a])");
        }
    }
}

void Fields::operator()(const char* name, Rect& v) {
    if (m_mode == Mode::Write) {
        (*m_target)[name] = {v.x, v.y, v.width, v.height};
        return;
    }
    if (const json* s = Take(name)) {
        float n[4];
        if (ReadNumbers(*s, n, 4, 4)) v = {n[0], n[1], n[2], n[3]};
        else Fail(name, "expected [x, y, width, height]");
    }
}

void Fields::operator()(const char* name, ObjectRef& v) {
    if (m_mode == Mode::Write) {
        // A destroyed target reads as nullptr and is written as null. Otherwise the path starts at
        // the scene root, unlike the template-relative paths used for reading.
        GameObject* o = v.Get();
        (*m_target)[name] = o ? json(o->Path()) : json(nullptr);
        return;
    }
    const json* s = Take(name);
    // Null queues no link, so the reference keeps its present value.
    if (!s || s->is_null()) return;
    if (!s->is_string()) {
        Fail(name, "expected a path inside the template");
        return;
    }
    // The link keeps the field's address, so the component must stay in place until the links are
    // run. Running one with nullptr clears the reference and answers false.
    ObjectRef* target = &v;
    m_links.push_back({name, s->get<std::string>(), [target](GameObject* o) {
                           *target = ObjectRef(o);
                           return o != nullptr;
                       }});
}

// Shared body for every Ref<T>. The typed part is `find`, which looks up a T on the object;
// Ref<T>::Get casts without a check, so `find` must return nothing but a T. The link fails,
// leaving the reference as none, when the object is missing or has no such component.
void Fields::ComponentField(const char* name, ComponentRefBase& ref, const Component* (*find)(GameObject*)) {
    if (m_mode == Mode::Write) {
        Component* c = ref.GetComponent();
        (*m_target)[name] = c ? json(c->gameObject()->Path()) : json(nullptr);
        return;
    }
    const json* s = Take(name);
    if (!s || s->is_null()) return;
    if (!s->is_string()) {
        Fail(name, "expected a path inside the template");
        return;
    }
    ComponentRefBase* target = &ref;
    m_links.push_back({name, s->get<std::string>(), [target, find](GameObject* o) {
                           const Component* c = find(o);
                           target->Bind(c);
                           return c != nullptr;
                       }});
}

}  // namespace engine
