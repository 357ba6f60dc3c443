// Small helpers for the game-data tests: a temporary assets folder that a test
// fills with exactly the files it needs, and a capture of the error log.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace data_test {

using nlohmann::json;

class AssetDir {
public:
    const std::filesystem::path& path() const { return m_dir.path(); }
    // Writes assets/<name>.json.
    void Json(const std::string& name, const json& doc) const { Text(name + ".json", doc.dump(2)); }
    void Text(const std::string& file, const std::string& text) const {
        const auto p = path() / file;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void Bytes(const std::string& file, const std::vector<unsigned char>& bytes) const {
        const auto p = path() / file;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    }

private:
    testing_support::TempDir m_dir;
};

// Collects the lines written to the log (and the problems reported) while it lives.
class LogCapture {
public:
    LogCapture() : m_wasEnabled(engine::Log::Enabled()) {
        engine::Log::SetEnabled(true);
        engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        engine::Log::SetSink({});
        engine::Log::SetEnabled(m_wasEnabled);
    }
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    bool HasPart(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    bool m_wasEnabled;
};

// A template document with one SpriteRenderer on its root.
inline json SpriteTemplate(const std::string& name) {
    return {{"kind", "Template"},
            {"root", {{"name", name}, {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", name}}})}}}};
}

// A template collection whose entries hold their templates inline.
inline json InlineTemplateCollection(const std::vector<std::string>& keys) {
    json datas = json::array();
    for (const auto& k : keys) datas.push_back({{"key", k}, {"value", SpriteTemplate(k)}});
    return {{"kind", "TemplateCollection"}, {"datas", datas}};
}

}  // namespace data_test
