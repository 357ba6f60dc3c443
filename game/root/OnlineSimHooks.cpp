// The online part of the automation protocol:
//   state: "online" = {"signedIn", "playFabId", "displayName", "isLinkedSocial",
//          "pending"}: whether the backend has a signed-in player, the profile's
//          backend id, display name and Google link, and the requests to the
//          server (backend and game services) whose completion has not run yet.
// Requests run on their own threads while `step` runs frames, so a test waits
// for completions by stepping until "pending" is 0.
#include "game/online/HttpWorker.h"
#include "game/online/NetworkManager.h"
#include "game/profile/UserInfo.h"
#include "game/root/SimHooks.h"

namespace quorvane {

namespace {

void WriteOnlineState(nlohmann::json& state) {
    const UserInfo* user = UserInfo::Instance();
    state["online"] = {{"signedIn", NetworkManager::IsClientLoggedIn()},
                       {"playFabId", user ? user->PlayfabID : ""},
                       {"displayName", user ? user->DisplayID : ""},
                       {"isLinkedSocial", user && user->IsLinkedSocial},
                       {"pending", HttpWorker::Pending()}};
}

const bool registered = SimHooks::AddStateWriter("online", WriteOnlineState);

}  // namespace

}  // namespace quorvane
