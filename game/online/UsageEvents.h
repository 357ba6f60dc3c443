// Usage analytics: named custom events with a few text fields.
//
//   UsageEvents::Send("classic_game_over_1_30", {{"stage", "4-6"}, {"play_count", "1-3"}});
//
// The events go to the provider the application wires (JsonlUsageEventsProvider
// writes them to events.jsonl in the data directory); with none, they are dropped.
#pragma once
#include <map>
#include <memory>
#include <string>

namespace quorvane {

class IUsageEventsProvider {
public:
    virtual ~IUsageEventsProvider() = default;
    virtual void CustomEvent(const std::string& name, const std::map<std::string, std::string>& fields) = 0;
};

class UsageEvents {
public:
    using Fields = std::map<std::string, std::string>;

    static void SetProvider(std::unique_ptr<IUsageEventsProvider> provider);
    static IUsageEventsProvider* Provider();
    static void Send(const std::string& name, const Fields& fields);

    // The "{a}-{a+2}" band of three that a count from 1 falls in: 1-3, 4-6, ...
    static std::string BandOfThree(int value);

private:
    static std::unique_ptr<IUsageEventsProvider>& Slot();
};

}  // namespace quorvane
