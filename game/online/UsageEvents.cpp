/*
 * Holds one process-wide provider, looked up anew for each event sent, and turns counts into band
 * labels for event fields.
 */
#include "game/online/UsageEvents.h"

#include <utility>

namespace quorvane {

// A function-local static is built on the first call, so a provider can be set even during static
// initialisation.
std::unique_ptr<IUsageEventsProvider>& UsageEvents::Slot() {
    static std::unique_ptr<IUsageEventsProvider> provider;
    return provider;
}

void UsageEvents::SetProvider(std::unique_ptr<IUsageEventsProvider> provider) { Slot() = std::move(provider); }

IUsageEventsProvider* UsageEvents::Provider() { return Slot().get(); }

void UsageEvents::Send(const std::string& name, const Fields& fields) {
    if (IUsageEventsProvider* provider = Provider()) provider->CustomEvent(name, fields);
}

std::string UsageEvents::BandOfThree(int value) {
    // a = value - (value - 1) mod 3: 1..3 give 1, 4..6 give 4
    const int a = value - (value - 1) % 3;
    // For 5, a = 5 - 4 % 3 = 4, which gives "4-6".
    return std::to_string(a) + "-" + std::to_string(a + 2);
}

}  // namespace quorvane
