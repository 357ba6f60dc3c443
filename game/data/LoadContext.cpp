/*
 * Formats problem lines and fetches JSON assets of a required kind, adding to an error list that
 * the caller owns. LoadKind looks for the file, parses it and checks its kind in that order, and
 * the first step to fail adds one line and returns nullptr.
 */
#include "game/data/LoadContext.h"

#include "engine/resources/ResourceStore.h"

namespace quorvane {

void LoadContext::Fail(const std::string& field, const std::string& what) const {
    m_errors.push_back(field.empty() ? m_file + ": " + what : m_file + ": " + field + ": " + what);
}

std::string LoadContext::FileOf(const engine::ResourceStore& store, const std::string& name, const char* extension) {
    if (const engine::AssetFile* f = store.Find(name, extension)) return "assets/" + f->RelativePath();
    return "assets/" + name + extension;
}

const nlohmann::json* LoadContext::LoadKind(const std::string& field, const std::string& name, const char* kind,
                                            std::string* file) const {
    // Set before the checks, so the caller has a file name for its messages even when nullptr
    // comes back.
    if (file) *file = FileOf(m_store, name);
    if (!m_store.Find(name, ".json")) {
        Fail(field, "no " + std::string(kind) + " asset named \"" + name + "\"");
        return nullptr;
    }
    std::string error;
    const nlohmann::json* doc = m_store.LoadJson(name, &error);
    if (!doc) {
        m_errors.push_back(error);
        return nullptr;
    }
    // The contains test must come before the [] access, which on a const document is not allowed
    // for an absent key.
    if (!doc->is_object() || !doc->contains("kind") || (*doc)["kind"] != kind) {
        Fail(field, "\"" + name + "\" is not a " + kind + " asset");
        return nullptr;
    }
    return doc;
}

}  // namespace quorvane
