// Opening an address outside the game (the review page of the review reward).
// The application wires the platform's opener (on the desktop the system's URL
// opener); with none wired, nothing is opened. Every address asked for is
// kept in OpenedUrls, which the automation protocol reports.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace quorvane {

class IUrlOpenerProvider {
public:
    virtual ~IUrlOpenerProvider() = default;
    // True when the address was handed to the system.
    virtual bool OpenURL(const std::string& url) = 0;
};

class UrlOpener {
public:
    // Where the review button leads: the settings file's "reviewUrl", else the
    // game server's title data "review_url", else "" (there is no review to ask for).
    static std::string ReviewPageUrl();

    static void SetProvider(std::unique_ptr<IUrlOpenerProvider> provider);
    static IUrlOpenerProvider* Provider();
    // Records the address, then hands it to the provider. False without a provider,
    // or when the provider refused it.
    static bool Open(const std::string& url);
    static const std::vector<std::string>& OpenedUrls();
    static void ClearOpenedUrls();

private:
    static std::unique_ptr<IUrlOpenerProvider>& Slot();
    static std::vector<std::string>& Opened();
};

}  // namespace quorvane
