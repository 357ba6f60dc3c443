/*
 * Keeps the server address and session ticket in one static state, and raises a version number
 * when a setter changes either.
 */
#include "game/ads/AdsServerLink.h"

namespace quorvane {

namespace {
struct LinkState {
    std::string url, ticket;
    uint64_t version = 0;
};
LinkState& State() {
    static LinkState state;
    return state;
}
}  // namespace

void AdsServerLink::SetServerUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Compared after trailing slashes are cut, so adding one to the same address is not a change.
    if (url == State().url) return;
    State().url = std::move(url);
    ++State().version;
}

void AdsServerLink::SetSessionTicket(std::string ticket) {
    if (ticket == State().ticket) return;
    State().ticket = std::move(ticket);
    ++State().version;
}

const std::string& AdsServerLink::ServerUrl() { return State().url; }
const std::string& AdsServerLink::SessionTicket() { return State().ticket; }
uint64_t AdsServerLink::Version() { return State().version; }

void AdsServerLink::Clear() {
    State().url.clear();
    State().ticket.clear();
    // Raised, not reset, so a reader holding an older number sees the change.
    ++State().version;
}

}  // namespace quorvane
