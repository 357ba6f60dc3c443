// The stored part of the player profile and its JSON form, the text the local
// save enciphers:
//
//   {"Level":3,"CurExp":120,"Coin":450,"CurEquipedProjID":"PROJ_2","LastRewardedTime":null,
//    "TutorialFlag":3,"UserEventFlag":0,"projectileItemInfos":{"PROJ_1":{"projectileID":"PROJ_1",
//    "isLocked":false}},"challengeInfos":{},"expBoosterInfos":[]}
//
// Members in that order, no indentation, enumerations as numbers, floats in the
// shortest form that reads back to the same single-precision value and always
// with a decimal point (0.5, 1.0). Reading ignores members it does not know and
// keeps the values of a new profile for missing ones and for null ones. A float
// must be finite and within single precision; reading and writing take linear
// time in the number of items.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/GameTypes.h"
#include "game/profile/ExpBoosterInfo.h"
#include "game/profile/IndexedMap.h"
#include "game/profile/UserChallengeInfo.h"
#include "game/profile/UserProjectileItemInfo.h"

namespace quorvane {

// Maps that keep the order in which their members were added (as the stored JSON
// lists them) and find a member by key in constant time.
using ProjectileItemInfoMap = IndexedMap<UserProjectileItemInfo>;
using ChallengeInfoMap = IndexedMap<UserChallengeInfo>;

struct UserData {
    int Level = 0;
    int CurExp = 0;
    int Coin = 0;
    std::string CurEquipedProjID = "PROJ_1";
    // Time of the last time reward in GLOBAL::TimeFormat; none (null) when never rewarded.
    std::optional<std::string> LastRewardedTime;
    ETutorialFlag TutorialFlag = ETutorialFlag::None;
    EUserEventFlag UserEventFlag = EUserEventFlag::None;
    ProjectileItemInfoMap projectileItemInfos;
    ChallengeInfoMap challengeInfos;
    std::vector<ExpBoosterInfo> expBoosterInfos;
    // Reports to the game server that could not be taken when they were sent
    // (no answer, an expired session): each the JSON text of one cloud-function
    // call, sent again at the next sign-in. Written only when there are some,
    // so a profile without any is stored as before.
    std::vector<std::string> pendingReports;

    // The profile JSON as an object, members in the stored order. Floats are held
    // as the double nearest their shortest decimal form, so any JSON writer prints that form.
    nlohmann::ordered_json ToJson() const;
    // The profile JSON text exactly as stored.
    std::string ToJsonText() const;

    // Reads a profile JSON object: missing and null members keep the values of a
    // new profile, unknown ones are ignored. False with `error` naming the member at fault
    // ("projectileItemInfos.PROJ_1.isLocked: expected true or false"); `out` is then unchanged.
    static bool FromJson(const nlohmann::ordered_json& j, UserData& out, std::string* error = nullptr);
    // The same from the JSON text; false with `error` when it does not parse.
    // Members keep the order of the text (a key given twice: the last value, in the first place).
    static bool FromJsonText(const std::string& text, UserData& out, std::string* error = nullptr);

    // Names of the members of the profile JSON, in order.
    static const std::vector<std::string>& MemberNames();
    // The deepest a profile JSON nests (the profile object, a map of records, a
    // record): a value nested deeper cannot be a profile and is refused unread.
    static constexpr size_t kMaxDepth = 3;

    bool operator==(const UserData&) const = default;
};

}  // namespace quorvane
