/*
 * Turns a SpriteSet JSON asset into a list of sprite keys, refusing the whole asset with a message
 * at the first fault.
 */
#include "engine/resources/SpriteSet.h"

#include <nlohmann/json.hpp>

#include "engine/resources/ResourceStore.h"

namespace engine {

std::shared_ptr<const SpriteSet> SpriteSet::Load(ResourceStore& store, std::string_view name, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<const SpriteSet> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const AssetFile* file = store.Find(name, ".json");
    if (!file) return fail("no sprite set named \"" + std::string(name) + "\" (a SpriteSet asset)");
    const std::string where = "assets/" + file->RelativePath();
    std::string jsonError;
    const nlohmann::json* doc = store.LoadJson(name, &jsonError);
    if (!doc) return fail(jsonError);
    if (!doc->is_object() || !doc->contains("kind") || (*doc)["kind"] != "SpriteSet")
        return fail(where + ": kind: expected \"SpriteSet\"");
    // The list must be present, but an empty one passes and gives a set without sprites.
    auto it = doc->find("sprites");
    if (it == doc->end() || !it->is_array())
        return fail(where + ": sprites: a list of sprite keys, such as [\"Coin\"]");
    auto set = std::make_shared<SpriteSet>();
    set->name = std::string(name);
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& key = (*it)[i];
        // The message counts from 0, as the tags do: a bad third element is reported as
        // sprites[2].
        if (!key.is_string() || key.get<std::string>().empty())
            return fail(where + ": sprites[" + std::to_string(i) + "]: a sprite key, not " + key.dump());
        // Position is the sprite's index, so order and duplicates are kept. The keys are not
        // looked up here.
        set->sprites.push_back(key.get<std::string>());
    }
    return set;
}

}  // namespace engine
