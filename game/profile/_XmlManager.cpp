/*
 * Writes floats as XML text, reads bools, ints and floats back, and logs the elements and
 * attributes the record reader does not know. Each reader trims the text first and must match all
 * that is left; on failure it returns false and leaves the output as it was, and ReadValue turns
 * that into the fault that ends the read. Logging changes no result.
 */
#include "game/profile/_XmlManager.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace quorvane {

namespace {

// The value text without the white space around it (as XML number and boolean values allow).
std::string_view Trimmed(const char* text) {
    // The view points into the caller's text, so it must not outlive it.
    std::string_view s(text);
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    return s;
}

template <class N>
bool ReadNumber(const char* text, N& out) {
    const std::string_view s = Trimmed(text);
    if (s.empty()) return false;
    N value{};
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // Stopping early counts as failure: "12abc" parses 12 but leaves "abc", and a number out of
    // N's range sets ec.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return false;
    out = value;
    return true;
}

}  // namespace

std::string _XmlManager::ValueText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buffer[64];
    // Gives the shortest text that reads back to the same float, 0.1f as "0.1"; no terminator is
    // written, so result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

bool _XmlManager::ReadText(const char* text, bool& out) {
    const std::string_view s = Trimmed(text);
    if (s == "true" || s == "1") out = true;
    else if (s == "false" || s == "0") out = false;
    else return false;
    return true;
}

bool _XmlManager::ReadText(const char* text, int& out) { return ReadNumber(text, out); }

bool _XmlManager::ReadText(const char* text, float& out) {
    const std::string_view s = Trimmed(text);
    if (s == "INF") out = INFINITY;
    else if (s == "-INF") out = -INFINITY;
    else if (s == "NaN") out = NAN;
    else return ReadNumber(text, out);
    return true;
}

void _XmlManager::LogUnknownNode(const pugi::xml_node& node) {
    engine::Log::Info(std::string("Unknown Node:") + node.name() + "\t" + node.text().get());
}

void _XmlManager::LogUnknownAttributes(const pugi::xml_node& node) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        // namespace declarations and the schema-instance attributes belong to XML itself
        if (name == "xmlns" || name.starts_with("xmlns:") || name.starts_with("xsi:")) continue;
        engine::Log::Info(std::string("Unknown attribute ") + attribute.name() + "='" + attribute.value() + "'");
    }
}

}  // namespace quorvane
