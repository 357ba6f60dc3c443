// The profile's part of the automation protocol:
//   state:       "profile" (the profile as its stored JSON object, or null before it
//                is loaded) and "newItems" (the items the last game result unlocked, in order)
//   set_profile: {"cmd":"set_profile","profile":{...}} replaces the given members
//                (profile JSON names) of the profile and saves it locally. A
//                request that is refused, or whose save fails, changes nothing.
#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/JsonDepth.h"
#include "engine/prefs/Prefs.h"
#include "game/data/DataManager.h"
#include "game/profile/UserInfo.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

void WriteProfileState(nlohmann::json& state) {
    UserInfo* user = UserInfo::Instance();
    state["profile"] = user && user->data ? nlohmann::json(user->data->ToJson()) : nlohmann::json(nullptr);
    state["newItems"] = user ? nlohmann::json(user->NewItems) : nlohmann::json::array();
}

nlohmann::json SetProfile(const nlohmann::json& request) {
    UserInfo* user = UserInfo::Instance();
    if (!user || !user->data) return SimHooks::Error("set_profile: no profile is loaded");
    auto given = request.find("profile");
    if (given == request.end() || !given->is_object())
        return SimHooks::Error("set_profile: \"profile\" must be an object of profile members");
    // Refused before anything walks it: a profile nests no deeper than its own shape.
    if (engine::JsonDeeperThan(*given, UserData::kMaxDepth))
        return SimHooks::Error("set_profile: \"profile\" nests deeper than a profile can (" +
                               std::to_string(UserData::kMaxDepth) + " levels)");

    const auto& names = UserData::MemberNames();
    nlohmann::ordered_json merged = user->data->ToJson();
    for (auto it = given->begin(); it != given->end(); ++it) {
        if (std::find(names.begin(), names.end(), it.key()) == names.end())
            return SimHooks::Error("set_profile: \"" + it.key() + "\" is not a profile member");
        merged[it.key()] = nlohmann::ordered_json(it.value());
    }
    UserData updated;
    std::string error;
    if (!UserData::FromJson(merged, updated, &error)) return SimHooks::Error("set_profile: " + error);
    // Only items of the item table can be set up (a stored profile may keep others).
    if (given->contains("projectileItemInfos")) {
        const DataManager* tables = DataManager::Instance();
        for (const auto& [id, info] : updated.projectileItemInfos) {
            if (user->data->projectileItemInfos.contains(id)) continue;  // kept from the stored profile
            if (!tables || !tables->ItemInfos().ContainsKey(id))
                return SimHooks::Error("set_profile: projectileItemInfos." + id + ": no item \"" + id +
                                       "\" in the item table");
        }
    }

    // A save that fails leaves the profile and the stored entry as they were.
    engine::Prefs* prefs = engine::Prefs::Current();
    const std::string entry = UserInfo::EntryName();
    const std::optional<std::string> storedBefore =
        prefs && prefs->HasString(entry) ? std::optional<std::string>(prefs->GetString(entry)) : std::nullopt;
    UserData before = std::move(*user->data);
    user->data = std::move(updated);
    if (!user->SaveToLocal(&error)) {
        user->data = std::move(before);
        if (prefs) {
            if (storedBefore) prefs->SetString(entry, *storedBefore);
            else prefs->DeleteKey(entry);
        }
        return SimHooks::Error("set_profile: " + error);
    }
    return {{"ok", true}};
}

const bool registeredState = SimHooks::AddStateWriter("profile", WriteProfileState);
const bool registeredSetProfile = SimHooks::AddCommand("set_profile", SetProfile);

}  // namespace

}  // namespace quorvane
