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
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

// The first bytes of a PNG of that size: enough for the sprite loader, which reads the header.
inline std::vector<unsigned char> PngHeader(uint32_t w, uint32_t h) {
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
    for (unsigned char c : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(c);
    return b;
}

// A PCM WAV of that many sample frames (16-bit).
inline std::vector<unsigned char> Wav(uint32_t rate, uint16_t channels, uint32_t frames) {
    const uint32_t dataSize = frames * channels * 2;
    std::vector<unsigned char> b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * 2);
    put16(channels * 2);
    put16(16);
    tag("data");
    put32(dataSize);
    b.resize(b.size() + dataSize, 0);
    return b;
}

}  // namespace data_test
