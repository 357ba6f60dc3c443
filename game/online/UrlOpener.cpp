/*
 * Hands URLs to one replaceable provider and logs each request, both kept in function-local
 * statics created on first use.
 */
#include "game/online/UrlOpener.h"

#include <utility>

namespace quorvane {

std::unique_ptr<IUrlOpenerProvider>& UrlOpener::Slot() {
    static std::unique_ptr<IUrlOpenerProvider> provider;
    return provider;
}

std::vector<std::string>& UrlOpener::Opened() {
    static std::vector<std::string> opened;
    return opened;
}

void UrlOpener::SetProvider(std::unique_ptr<IUrlOpenerProvider> provider) { Slot() = std::move(provider); }

IUrlOpenerProvider* UrlOpener::Provider() { return Slot().get(); }

bool UrlOpener::Open(const std::string& url) {
    // Logged before the provider is tried, so the list also holds URLs that were refused or had no
    // provider.
    Opened().push_back(url);
    IUrlOpenerProvider* provider = Provider();
    return provider && provider->OpenURL(url);
}

const std::vector<std::string>& UrlOpener::OpenedUrls() { return Opened(); }

void UrlOpener::ClearOpenedUrls() { Opened().clear(); }

}  // namespace quorvane
