/*
 * Splits tagged text into lines of runs, each holding text in one style or a single sprite. Parser
 * gathers characters in m_text; an accepted tag first flushes them in the old style and then
 * changes m_style. Each kind of style has its own stack of values to restore, so tags of different
 * kinds may close in any order. When a tag is refused, its '<' becomes ordinary text and scanning
 * goes on with the next character. RichTextToPlain runs the same parser and keeps only the text.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

std::string RichLine::Text() const {
    std::string out;
    // Sprite runs carry no text, so they add nothing here.
    for (const auto& run : runs) out += run.text;
    return out;
}

namespace {

// Returns a view into the caller's characters. The casts are needed because isspace is undefined
// for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Strips a single pair of matching quotes; a lone or mismatched quote stays. Spaces inside the
// quotes are kept, since trimming comes first.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

std::optional<float> ParseNumber(std::string_view s) {
    // strtof needs a terminated string, which a view does not promise.
    const std::string text(s);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // The whole text must be the number, so "12abc" is refused, and so are "inf" and "nan", which
    // strtof itself accepts.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour of a colour tag: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", or a
// colour name with its HTML value (yellow is #FFFF00), in any case.
std::optional<Color> RichColor(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view hex = text.substr(1);
        const size_t n = hex.size();
        if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
        const bool shortForm = n <= 4;
        // Alpha starts at 1 and stays so for the forms that give only three channels.
        float channels[4] = {1, 1, 1, 1};
        const size_t count = shortForm ? n : n / 2;
        for (size_t i = 0; i < count; ++i) {
            int v;
            if (shortForm) {
                const int d = HexDigit(hex[i]);
                if (d < 0) return std::nullopt;
                // Times 17 repeats the digit: 8 becomes 136, which is 0x88.
                v = d * 17;  // #f00 is #ff0000
            } else {
                const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                v = hi * 16 + lo;
            }
            channels[i] = static_cast<float>(v) / 255.f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }
    struct Named {
        const char* name;
        const char* html;
    };
    static const Named kNames[] = {
        {"aqua", "#00FFFF"},    {"black", "#000000"},    {"blue", "#0000FF"},      {"brown", "#A52A2A"},
        {"cyan", "#00FFFF"},    {"darkblue", "#00008B"}, {"fuchsia", "#FF00FF"},   {"green", "#008000"},
        {"grey", "#808080"},    {"gray", "#808080"},     {"lightblue", "#ADD8E6"}, {"lime", "#00FF00"},
        {"magenta", "#FF00FF"}, {"maroon", "#800000"},   {"navy", "#000080"},      {"olive", "#808000"},
        {"orange", "#FFA500"},  {"purple", "#800080"},   {"red", "#FF0000"},       {"silver", "#C0C0C0"},
        {"teal", "#008080"},    {"white", "#FFFFFF"},    {"yellow", "#FFFF00"},    {"clear", "#00000000"},
    };
    const std::string lower = Lower(text);
    for (const auto& n : kNames)
        if (lower == n.name) return RichColor(n.html);
    return std::nullopt;
}

// `name=value`, `name="value"`; the attributes after the first one (sprite name=...).
struct TagParts {
    // These views point into the text being parsed; whatever outlives the tag is copied into a
    // std::string.
    std::string_view name;
    std::string_view value;
    bool hasValue = false;
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
};

TagParts SplitTag(std::string_view body) {
    TagParts parts;
    size_t i = 0;
    // Reads one name with an optional value and moves the shared cursor i past it. The '=' must
    // touch the name: in "color = red" the name ends at the space, so color has no value.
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
                // A quoted value runs to the same quote character and may hold spaces. If that
                // quote is missing, the value takes the rest of the tag and keeps its opening
                // quote.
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
        // Trailing spaces read as an empty name, which is not recorded.
        if (!n.empty()) parts.attributes.emplace_back(n, v);
        if (i == before) ++i;
    }
    return parts;
}

class Parser {
public:
    // One line exists from the start, so m_lines.back() is valid in Flush and Sprite, and empty
    // text gives one empty line.
    explicit Parser(const RichTextStyle& base) : m_base(base), m_style(base) { m_lines.emplace_back(); }

    std::vector<RichLine> Run(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n' || c == '\r') {
                const char next = i + 1 < text.size() ? text[i + 1] : '\0';
                // Two different break characters in a row count as one break, two equal ones as
                // two: "\r\n" starts one new line, "\n\n" two. The open style carries over to the
                // next line.
                i += (next != c && (next == '\n' || next == '\r')) ? 2 : 1;
                Flush();
                m_lines.emplace_back();
                continue;
            }
            // A tag begins right after the '<': "1 < b > 2" is text.
            if (c == '<' && i + 1 < text.size() && !std::isspace(static_cast<unsigned char>(text[i + 1]))) {
                // The first '>' ends the tag, even inside quotes. A refused tag gives up only its
                // '<', so in "<x<b>" the text "<x" is kept and the bold tag still applies.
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
        // Moves the lines out, so a Parser serves for one run only.
        return std::move(m_lines);
    }

private:
    // Has to run before each change of m_style, or text already gathered would take the new style.
    // Empty text makes no run, so adjacent tags leave no empty runs behind.
    void Flush() {
        if (m_text.empty()) return;
        RichRun run;
        run.text = std::move(m_text);
        run.style = m_style;
        m_lines.back().runs.push_back(std::move(run));
        m_text.clear();
    }

    // Applies a tag; false when it is not one of ours (it then stays as text).
    // Tag names are read in any case.
    bool ApplyTag(std::string_view body) {
        if (body.empty()) return false;
        if (body.front() == '/') return CloseTag(Lower(Trim(body.substr(1))));
        const TagParts tag = SplitTag(body);
        const std::string name = Lower(tag.name);
        if (name == "b") {
            // Bold takes no value: "<b=1>" stays as text, and the refusal is noted so that its
            // closing tag does too.
            if (tag.hasValue) return Refuse(m_bolds);
            Flush();
            // Saves the value in force rather than assuming false, so closing an inner bold tag
            // leaves the outer one bold.
            m_bolds.push_back({m_style.bold, false});
            m_style.bold = true;
            return true;
        }
        if (name == "color") {
            const auto color = tag.hasValue ? RichColor(tag.value) : std::nullopt;
            if (!color) return Refuse(m_colors);
            Flush();
            m_colors.push_back({m_style.color, false});
            m_style.color = *color;
            return true;
        }
        if (name == "size") {
            const auto size = tag.hasValue ? Size(tag.value) : std::nullopt;
            if (!size) return Refuse(m_sizes);
            Flush();
            m_sizes.push_back({m_style.size, false});
            m_style.size = *size;
            return true;
        }
        if (name == "material") {
            if (!tag.hasValue || tag.value.empty()) return Refuse(m_materials);
            Flush();
            m_materials.push_back({m_style.material, false});
            m_style.material = std::string(tag.value);
            return true;
        }
        if (name == "sprite") return Sprite(tag);
        return false;
    }

    // A percentage is taken of the base size, not of an enclosing size tag, so nested ones do not
    // compound: with base 36, "150%" is 54 at any depth. Zero is accepted, a negative size is not.
    std::optional<float> Size(std::string_view v) const {
        float size = 0;
        if (v.size() > 1 && v.back() == '%') {
            const auto pct = ParseNumber(v.substr(0, v.size() - 1));
            if (!pct) return std::nullopt;
            size = m_base.size * *pct / 100.f;
        } else {
            if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
            const auto abs = ParseNumber(v);
            if (!abs) return std::nullopt;
            size = *abs;
        }
        if (size < 0) return std::nullopt;
        return size;
    }

    // What an opening tag saved, to be put back by its closing tag; a refused
    // opening is kept too, so that its closing tag stays text as it did.
    template <class T>
    struct Saved {
        T value;
        bool refused = false;
    };

    template <class T>
    static bool Refuse(std::vector<Saved<T>>& stack) {
        // Keeps the pairing right when tags nest: in "<size=big><size=10>x</size></size>" the
        // first closing tag ends the 10 and the second, matching the refused opening, stays text.
        stack.push_back({T{}, true});
        return false;
    }

    // Builds the run aside and touches the parser's state only once the tag is accepted, so a
    // refusal leaves nothing to undo.
    bool Sprite(const TagParts& tag) {
        RichRun run;
        run.style = m_style;
        std::string_view name;
        for (const auto& [key, value] : tag.attributes) {
            if (key == "name") name = value;
            else if (key == "index") {
                const auto n = ParseNumber(value);
                // A sprite index is a whole number an int holds; a larger one would overflow the cast.
                if (!n || !(*n >= 0 && *n < 2147483648.f)) return false;
                run.spriteIndex = static_cast<int>(*n);
            } else if (key != "tint" && key != "color") {
                // An unknown attribute refuses the whole tag; tint and color are let through, but
                // their values are not used.
                return false;
            }
        }
        if (tag.hasValue) {
            // <sprite=3> is an index; <sprite="Set" name="x"> names the set.
            const auto n = ParseNumber(tag.value);
            // A number is an index only when no name or index attribute came with it; "<sprite=3
            // name=x>" means the sprite x in a set called 3.
            if (n && name.empty() && run.spriteIndex < 0) {
                // The range is tested first because casting a float that an int cannot hold is
                // undefined. Fractions are refused.
                if (!(*n >= 0 && *n < 2147483648.f) || *n != static_cast<float>(static_cast<int>(*n))) return false;
                run.spriteIndex = static_cast<int>(*n);
            } else {
                run.spriteSet = std::string(tag.value);
            }
        }
        run.spriteName = std::string(name);
        // A set alone does not pick a sprite, so "<sprite="Icons">" stays text.
        if (!run.IsSprite()) return false;
        // Puts the text gathered so far ahead of the sprite in the line.
        Flush();
        m_lines.back().runs.push_back(std::move(run));
        return true;
    }

    bool CloseTag(const std::string& name) {
        // Works on one kind's stack and style field alone: in "<b><color=red>x</b>y</color>" the y
        // is red but no longer bold.
        auto pop = [this](auto& stack, auto& field) {
            if (stack.empty()) return true;  // a stray closing tag is dropped, as a renderer would
            const auto saved = stack.back();
            stack.pop_back();
            if (saved.refused) return false;  // its opening stayed text, so does it
            Flush();
            field = saved.value;
            return true;
        };
        if (name == "b") return pop(m_bolds, m_style.bold);
        if (name == "color") return pop(m_colors, m_style.color);
        if (name == "size") return pop(m_sizes, m_style.size);
        if (name == "material") return pop(m_materials, m_style.material);
        // Sprite tags open nothing, so their closing tag is just dropped.
        if (name == "sprite") return true;
        return false;
    }

    // Stays as given; percentage sizes are worked out from it while m_style changes.
    RichTextStyle m_base;
    RichTextStyle m_style;
    std::string m_text;
    std::vector<RichLine> m_lines;
    std::vector<Saved<bool>> m_bolds;
    std::vector<Saved<Color>> m_colors;
    std::vector<Saved<float>> m_sizes;
    std::vector<Saved<std::string>> m_materials;
};

}  // namespace

std::vector<RichLine> ParseRichText(std::string_view text, const RichTextStyle& base) { return Parser(base).Run(text); }

std::string RichTextToPlain(std::string_view text) {
    std::string out;
    const auto lines = ParseRichText(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Puts the break between lines only, so "a\r\nb" becomes "a\nb" with nothing added at the
        // end.
        if (i) out += '\n';
        out += lines[i].Text();
    }
    return out;
}

}  // namespace engine
