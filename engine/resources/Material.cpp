/*
 * Builds a Material from JSON, either an asset of the store or an object handed in by a caller.
 * Load finds the asset, checks its kind and passes the document to FromJson, which does the field
 * checks for both routes. Parsing stops at the first bad field and returns nullptr with a message
 * naming it, so a half-filled material never gets out.
 */
#include "engine/resources/Material.h"

#include <cmath>

#include "engine/resources/ResourceStore.h"

namespace engine {

namespace {

// An array of three leaves alpha at its preset 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1). An empty
// result lets FromJson report the property by name.
std::optional<Color> ReadColor(const nlohmann::json& v) {
    if (v.is_string()) return Color::Parse(v.get<std::string>());
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) return std::nullopt;
            c[i] = v[i].get<float>();
        }
        return Color(c[0], c[1], c[2], c[3]);
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<const Material> Material::FromJson(const nlohmann::json& j, std::string name, const std::string& where,
                                                   std::string* error) {
    // Joins the place and the field: where "a" and field "floats.x" give "a: floats.x: expected a
    // number". An empty where leaves out the first part, which Load relies on to add the path
    // itself.
    auto fail = [&](const std::string& field, const std::string& what) -> std::shared_ptr<const Material> {
        if (error) *error = (where.empty() ? field : where + ": " + field) + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) {
        if (error) *error = where.empty() ? "expected a material object" : where + ": expected a material object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        // Load has already checked it; for an object from elsewhere it may be absent, and its
        // value is not looked at.
        if (key == "kind") continue;
        if (key == "shader") {
            if (!v.is_string() || v.get<std::string>().empty()) return fail("shader", "expected the name of a shader");
            m->shader = v.get<std::string>();
        } else if (key == "floats") {
            if (!v.is_object()) return fail("floats", "expected an object of property names and numbers");
            for (auto f = v.begin(); f != v.end(); ++f) {
                // Type before value: get<double> throws on something like an object or a string.
                if (!f->is_number() || !std::isfinite(f->get<double>()))
                    return fail("floats." + f.key(), "expected a number");
                m->floats[f.key()] = f->get<float>();
            }
        } else if (key == "colors") {
            if (!v.is_object()) return fail("colors", "expected an object of property names and colours");
            for (auto c = v.begin(); c != v.end(); ++c) {
                auto color = ReadColor(*c);
                if (!color)
                    return fail("colors." + c.key(),
                                "expected \"#RRGGBB\", \"#RRGGBBAA\", a colour name or [r, g, b, a]");
                m->colors[c.key()] = *color;
            }
        } else if (key == "textures") {
            if (!v.is_object()) return fail("textures", "expected an object of property names and sprite keys");
            for (auto t = v.begin(); t != v.end(); ++t) {
                if (!t->is_string() || t->get<std::string>().empty())
                    return fail("textures." + t.key(), "expected a sprite key");
                m->textures[t.key()] = t->get<std::string>();
            }
        } else {
            // Unknown members are refused, so a typo such as "color" for "colors" does not pass
            // unnoticed.
            return fail(key, "no such field");
        }
    }
    // An empty name was refused in the loop, so this catches an object with no "shader" member at
    // all.
    if (m->shader.empty()) return fail("shader", "a material needs a shader");
    return m;
}

std::shared_ptr<const Material> Material::Load(ResourceStore& store, std::string_view name, std::string* error) {
    // Looked up here to tell a missing asset from a broken one and to have its path for the
    // messages; the content itself comes from LoadJson, which keeps parsed documents by name.
    const AssetFile* file = store.Find(name, ".json");
    if (!file) {
        if (error) *error = "no Material asset named \"" + std::string(name) + "\"";
        return nullptr;
    }
    std::string jsonError;
    const nlohmann::json* doc = store.LoadJson(name, &jsonError);
    if (!doc) {
        // Passed on as it is, since LoadJson's messages already begin with the asset's path.
        if (error) *error = jsonError;
        return nullptr;
    }
    const std::string where = "assets/" + file->RelativePath();
    if (!doc->is_object() || !doc->contains("kind") || (*doc)["kind"] != "Material") {
        if (error) *error = where + ": kind: expected \"Material\"";
        return nullptr;
    }
    // Messages read "assets/x.json: shader: ..." for a file of its own.
    std::string e;
    auto m = FromJson(*doc, std::string(name), "", &e);
    if (!m && error) *error = where + ": " + e;
    return m;
}

}  // namespace engine
