// Usage events as JSON lines: each event is appended to a file as
//   {"time":"2026-12-24T13:05:00Z","name":"classic_game_over_1_30","fields":{"stage":"4-6"}}
// and flushed at once. When the file reaches maxBytes it is renamed to
// "<file>.1" (replacing an older one) and a new file begins, so at most two
// files of about maxBytes each are kept. A file that cannot be written is
// reported once on standard error; the game goes on.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "game/online/UsageEvents.h"

namespace quorvane {

class JsonlUsageEventsProvider : public IUsageEventsProvider {
public:
    static constexpr uintmax_t kDefaultMaxBytes = 4u * 1024u * 1024u;

    explicit JsonlUsageEventsProvider(std::filesystem::path file, uintmax_t maxBytes = kDefaultMaxBytes);

    void CustomEvent(const std::string& name, const std::map<std::string, std::string>& fields) override;

    const std::filesystem::path& File() const { return m_file; }

private:
    bool OpenForAppend();
    void Rotate();

    std::filesystem::path m_file;
    uintmax_t m_maxBytes;
    std::ofstream m_out;
    uintmax_t m_size = 0;
    bool m_reported = false;
};

}  // namespace quorvane
