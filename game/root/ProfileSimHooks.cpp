// The profile's part of the automation protocol:
//   state:       "profile" (the profile as its stored JSON object, or null before it
//                is loaded) and "newItems" (the items of the last unlock, in order)
//   set_profile: {"cmd":"set_profile","profile":{...}} replaces the given members
//                (profile JSON names) of the profile and saves it locally.
#include <algorithm>
#include <string>

#include "game/root/SimHooks.h"
#include "game/profile/UserInfo.h"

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

    user->data = std::move(updated);
    if (!user->SaveToLocal()) return SimHooks::Error("set_profile: the profile could not be saved");
    return {{"ok", true}};
}

const bool registeredState = SimHooks::AddStateWriter("profile", WriteProfileState);
const bool registeredSetProfile = SimHooks::AddCommand("set_profile", SetProfile);

}  // namespace

}  // namespace quorvane
