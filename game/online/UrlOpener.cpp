/*
 * Picks the review address and passes addresses to the wired opener. The provider and the list of
 * requested addresses are function-local statics, so they are shared by the whole program and
 * built on first use.
 */
#include "game/online/UrlOpener.h"

#include <utility>

#include "game/core/PlayerSettings.h"
#include "game/online/NetworkManager.h"

namespace quorvane {

std::string UrlOpener::ReviewPageUrl() {
    if (std::string own = PlayerSettings::ReviewUrl(); !own.empty()) return own;
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->TitleReviewUrl() : std::string();
}

std::unique_ptr<IUrlOpenerProvider>& UrlOpener::Slot() {
    static std::unique_ptr<IUrlOpenerProvider> provider;
    return provider;
}

std::vector<std::string>& UrlOpener::Opened() {
    static std::vector<std::string> opened;
    return opened;
}

// Destroys the provider wired before; null leaves none.
void UrlOpener::SetProvider(std::unique_ptr<IUrlOpenerProvider> provider) { Slot() = std::move(provider); }

IUrlOpenerProvider* UrlOpener::Provider() { return Slot().get(); }

bool UrlOpener::Open(const std::string& url) {
    // Recorded first, so an address is listed even when nothing opens it.
    Opened().push_back(url);
    IUrlOpenerProvider* provider = Provider();
    return provider && provider->OpenURL(url);
}

const std::vector<std::string>& UrlOpener::OpenedUrls() { return Opened(); }

void UrlOpener::ClearOpenedUrls() { Opened().clear(); }

}  // namespace quorvane
