// Where the second ad network finds the game server and the player: the
// server's address and the signed-in player's session ticket. The backend
// client sets both (the address from the game's server setting, the ticket at
// each sign-in; an empty ticket when nobody is signed in). With no address
// the second network never has an ad ready.
//
//   AdsServerLink::SetServerUrl("http://127.0.0.1:8787");
//   AdsServerLink::SetSessionTicket(ticket);
#pragma once
#include <cstdint>
#include <string>

namespace quorvane {

class AdsServerLink {
public:
    static void SetServerUrl(std::string url);
    static void SetSessionTicket(std::string ticket);
    static const std::string& ServerUrl();
    static const std::string& SessionTicket();
    // Both are set: requests can be made.
    static bool IsUsable() { return !ServerUrl().empty() && !SessionTicket().empty(); }
    // Grows with every change, so the network sees a new server or player.
    static uint64_t Version();
    // Forgets both (between runs of the game in one process).
    static void Clear();
};

}  // namespace quorvane
