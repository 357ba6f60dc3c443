/*
 * Appends usage events to a size-limited file. CustomEvent builds the line, lets OpenForAppend
 * open the stream if it is closed, calls Rotate when the line would pass the limit, then reopens
 * and writes. The size is measured on opening and counted in memory afterwards.
 */
#include "game/online/JsonlUsageEventsProvider.h"

#include <chrono>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/profile/DateTimeText.h"

namespace quorvane {

JsonlUsageEventsProvider::JsonlUsageEventsProvider(std::filesystem::path file, uintmax_t maxBytes)
    : m_file(std::move(file)), m_maxBytes(maxBytes) {}

bool JsonlUsageEventsProvider::OpenForAppend() {
    if (m_out.is_open()) return true;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(m_file, ec);
    // A file that does not exist yet sets ec and counts as empty.
    m_size = ec ? 0 : size;
    m_out.open(m_file, std::ios::binary | std::ios::app);
    if (!m_out.is_open()) {
        if (!m_reported)
            engine::ReportProblem("usage events: cannot write " + m_file.string() + "; events are dropped");
        m_reported = true;
        return false;
    }
    return true;
}

void JsonlUsageEventsProvider::Rotate() {
    // OpenForAppend returns early on an open stream, so without this no new file would begin.
    m_out.close();
    std::error_code ec;
    std::filesystem::path old = m_file;
    old += ".1";
    std::filesystem::rename(m_file, old, ec);
    if (ec) std::filesystem::remove(m_file, ec);
    m_size = 0;
}

void JsonlUsageEventsProvider::CustomEvent(const std::string& name, const std::map<std::string, std::string>& fields) {
    nlohmann::json line = {{"time", DateTimeText::Format(std::chrono::system_clock::now(), "yyyy-MM-ddTHH:mm:ssZ")},
                           {"name", name},
                           {"fields", fields}};
    // Invalid UTF-8 in a field is replaced rather than thrown on.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!OpenForAppend()) return;
    // With a limit of 1000, 950 bytes plus a 60-byte line rotate; an empty file takes a line of
    // any length.
    if (m_size > 0 && m_size + text.size() > m_maxBytes) {
        Rotate();
        if (!OpenForAppend()) return;
    }
    m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
    m_out.flush();
    if (!m_out) {
        if (!m_reported)
            engine::ReportProblem("usage events: writing " + m_file.string() + " failed; events are dropped");
        m_reported = true;
        // The next event then reopens the file and measures it again, as part of this line may
        // have been written.
        m_out.close();
        m_out.clear();
        return;
    }
    m_size += text.size();
}

}  // namespace quorvane
