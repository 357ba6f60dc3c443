#include "engine/ui/RichText.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

std::string RichLine::Text() const {
    std::string out;
    for (const auto& run : runs) out += run.text;
    return out;
}

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

std::optional<float> ParseNumber(std::string_view s) {
    const std::string text(s);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// `name=value`, `name="value"`; the attributes after the first one (sprite name=...).
struct TagParts {
    std::string_view name;
    std::string_view value;
    bool hasValue = false;
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
};

TagParts SplitTag(std::string_view body) {
    TagParts parts;
    size_t i = 0;
    auto readAttr = [&](std::string_view& name, std::string_view& value, bool& hasValue) {
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        const size_t nameStart = i;
        while (i < body.size() && body[i] != '=' && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        name = body.substr(nameStart, i - nameStart);
        hasValue = false;
        if (i < body.size() && body[i] == '=') {
            ++i;
            const size_t valueStart = i;
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const char q = body[i++];
                while (i < body.size() && body[i] != q) ++i;
                if (i < body.size()) ++i;
            } else {
                while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
            }
            value = Unquote(body.substr(valueStart, i - valueStart));
            hasValue = true;
        }
    };
    readAttr(parts.name, parts.value, parts.hasValue);
    while (i < body.size()) {
        std::string_view n, v;
        bool h = false;
        const size_t before = i;
        readAttr(n, v, h);
        if (!n.empty()) parts.attributes.emplace_back(n, v);
        if (i == before) ++i;
    }
    return parts;
}

class Parser {
public:
    explicit Parser(const RichTextStyle& base) : m_base(base), m_style(base) { m_lines.emplace_back(); }

    std::vector<RichLine> Run(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n' || c == '\r') {
                const char next = i + 1 < text.size() ? text[i + 1] : '\0';
                i += (next != c && (next == '\n' || next == '\r')) ? 2 : 1;
                Flush();
                m_lines.emplace_back();
                continue;
            }
            if (c == '<') {
                const size_t close = text.find('>', i + 1);
                if (close != std::string_view::npos && ApplyTag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            m_text += c;
            ++i;
        }
        Flush();
        return std::move(m_lines);
    }

private:
    void Flush() {
        if (m_text.empty()) return;
        RichRun run;
        run.text = std::move(m_text);
        run.style = m_style;
        m_lines.back().runs.push_back(std::move(run));
        m_text.clear();
    }

    // Applies a tag; false when it is not one of ours (it then stays as text).
    bool ApplyTag(std::string_view body) {
        if (body.empty()) return false;
        if (body.front() == '/') return CloseTag(Trim(body.substr(1)));
        const TagParts tag = SplitTag(body);
        if (tag.name == "b" && !tag.hasValue) {
            Flush();
            ++m_boldDepth;
            m_style.bold = true;
            return true;
        }
        if (tag.name == "color" && tag.hasValue) {
            const auto color = Color::Parse(tag.value);
            if (!color) return false;
            Flush();
            m_colors.push_back(m_style.color);
            m_style.color = *color;
            return true;
        }
        if (tag.name == "size" && tag.hasValue) {
            std::string_view v = tag.value;
            float size = 0;
            if (v.size() > 1 && v.back() == '%') {
                const auto pct = ParseNumber(v.substr(0, v.size() - 1));
                if (!pct) return false;
                size = m_base.size * *pct / 100.f;
            } else {
                if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
                const auto abs = ParseNumber(v);
                if (!abs) return false;
                size = *abs;
            }
            if (size < 0) return false;
            Flush();
            m_sizes.push_back(m_style.size);
            m_style.size = size;
            return true;
        }
        if (tag.name == "material" && tag.hasValue && !tag.value.empty()) {
            Flush();
            m_materials.push_back(m_style.material);
            m_style.material = std::string(tag.value);
            return true;
        }
        if (tag.name == "sprite") return Sprite(tag);
        return false;
    }

    bool Sprite(const TagParts& tag) {
        RichRun run;
        run.style = m_style;
        std::string_view name;
        for (const auto& [key, value] : tag.attributes) {
            if (key == "name") name = value;
            else if (key == "index") {
                const auto n = ParseNumber(value);
                if (!n || *n < 0) return false;
                run.spriteIndex = static_cast<int>(*n);
            } else if (key != "tint" && key != "color") {
                return false;
            }
        }
        if (tag.hasValue) {
            // <sprite=3> is an index; <sprite="Set" name="x"> names the set.
            const auto n = ParseNumber(tag.value);
            if (n && name.empty() && run.spriteIndex < 0) {
                if (*n < 0 || *n != static_cast<float>(static_cast<int>(*n))) return false;
                run.spriteIndex = static_cast<int>(*n);
            } else {
                run.spriteSet = std::string(tag.value);
            }
        }
        run.spriteName = std::string(name);
        if (!run.IsSprite()) return false;
        Flush();
        m_lines.back().runs.push_back(std::move(run));
        return true;
    }

    bool CloseTag(std::string_view name) {
        auto pop = [this](auto& stack, auto& field) {
            if (stack.empty()) return true;  // a stray closing tag is dropped, as a renderer would
            Flush();
            field = stack.back();
            stack.pop_back();
            return true;
        };
        if (name == "b") {
            if (m_boldDepth > 0) {
                Flush();
                --m_boldDepth;
                m_style.bold = m_boldDepth > 0 || m_base.bold;
            }
            return true;
        }
        if (name == "color") return pop(m_colors, m_style.color);
        if (name == "size") return pop(m_sizes, m_style.size);
        if (name == "material") return pop(m_materials, m_style.material);
        if (name == "sprite") return true;
        return false;
    }

    RichTextStyle m_base;
    RichTextStyle m_style;
    std::string m_text;
    std::vector<RichLine> m_lines;
    std::vector<Color> m_colors;
    std::vector<float> m_sizes;
    std::vector<std::string> m_materials;
    int m_boldDepth = 0;
};

}  // namespace

std::vector<RichLine> ParseRichText(std::string_view text, const RichTextStyle& base) { return Parser(base).Run(text); }

std::string RichTextToPlain(std::string_view text) {
    std::string out;
    const auto lines = ParseRichText(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i].Text();
    }
    return out;
}

}  // namespace engine
