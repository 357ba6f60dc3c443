/*
 * Holds the player's settings as one JSON document in memory, which Open reads from disk and Save
 * writes back. The getters consult that document on each call and treat a missing or ill-formed
 * member as unset. The setters go through Set, which changes memory only, marks the document dirty
 * and tells the subscribers of OnChanged; nothing reaches the disk until Save. Open drops the
 * previous state first, so unsaved changes must be saved before it is called again.
 */
#include "game/core/PlayerSettings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"

namespace quorvane {

namespace fs = std::filesystem;

namespace {

// The two paths differ while the settings came from the older folder. An empty readFrom means no
// file has been read or written, an empty writeTo that Save has nowhere to write.
struct State {
    fs::path readFrom, writeTo;
    nlohmann::json doc = nlohmann::json::object();
    bool dirty = false;
};
State& S() {
    static State state;
    return state;
}

// The member when it has that kind, else none (a member of another kind was reported at Open).
const nlohmann::json* Member(const char* name, nlohmann::json::value_t kind) {
    const nlohmann::json& doc = S().doc;
    auto it = doc.find(name);
    if (it == doc.end()) return nullptr;
    if (it->type() == kind) return &*it;
    // The parser stores a non-negative whole number such as 5 as unsigned, so a request for an
    // integer has to accept that kind too.
    if (kind == nlohmann::json::value_t::number_integer && it->is_number_unsigned()) return &*it;
    return nullptr;
}

bool Flag(const char* name) {
    const nlohmann::json* v = Member(name, nlohmann::json::value_t::boolean);
    return v && v->get<bool>();
}

// rfind from position 0 can match only at the very start, so this is a prefix test; the rest of
// the address is not examined.
bool IsWebAddress(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

// A number written with a fraction, such as 800.0, is a float to the parser and is refused.
bool FitsInt(const nlohmann::json& v) {
    return (v.is_number_integer() && v.get<long long>() >= -100000 && v.get<long long>() <= 100000) ||
           (v.is_number_unsigned() && v.get<unsigned long long>() <= 100000);
}

// What is wrong with a member this module owns, or "" when nothing.
std::string Problem(const std::string& name, const nlohmann::json& v) {
    if (name == "language") {
        if (!v.is_string()) return "must be \"ko\", \"en\" or \"system\"";
        const std::string code = v.get<std::string>();
        return code == "ko" || code == "en" || code == "system" || code.empty()
                   ? ""
                   : "must be \"ko\", \"en\" or \"system\"";
    }
    if (name == "fullscreen" || name == "reducedMotion" || name == "largerText")
        return v.is_boolean() ? "" : "must be true or false";
    if (name == "window") {
        if (!v.is_object()) return "must be {\"x\": X, \"y\": Y, \"width\": W, \"height\": H}";
        for (const char* m : {"x", "y", "width", "height"})
            if (!v.contains(m) || !FitsInt(v[m])) return std::string("\"") + m + "\" must be a whole number of pixels";
        // Runs after the loop has shown that both members exist and are whole numbers; x and y may
        // be negative, the size may not.
        if (v["width"].get<long long>() <= 0 || v["height"].get<long long>() <= 0) return "the size must be above 0";
        return "";
    }
    if (name == "reviewUrl")
        return v.is_string() && (v.get<std::string>().empty() || IsWebAddress(v.get<std::string>()))
                   ? ""
                   : "must be an http:// or https:// address";
    return "";
}

}  // namespace

// Open checks just these names. A name added here also needs a branch in Problem, which otherwise
// finds nothing wrong with it.
const std::vector<std::string>& PlayerSettings::OwnMembers() {
    static const std::vector<std::string> members = {"language",   "fullscreen", "reducedMotion",
                                                     "largerText", "window",     "reviewUrl"};
    return members;
}

bool PlayerSettings::Open(const fs::path& dir, const fs::path& olderDir, std::string* error) {
    Reset();
    State& s = S();
    s.writeTo = dir / FILE_NAME;
    std::error_code ec;
    if (fs::exists(s.writeTo, ec)) s.readFrom = s.writeTo;
    else if (!olderDir.empty() && fs::exists(olderDir / FILE_NAME, ec)) s.readFrom = olderDir / FILE_NAME;
    // Having no file is a normal first start: writeTo is already set, so the first changed setting
    // can be saved there.
    if (s.readFrom.empty()) return true;
    std::ifstream in(s.readFrom, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The message is built before readFrom is cleared, or it would name no file. Afterwards
    // settings can still change in memory, but saving such a change returns false.
    auto fail = [&](const std::string& why) {
        if (error) *error = s.readFrom.string() + ": " + why;
        s.doc = nlohmann::json::object();
        // Nothing may be written over a file that could not be read.
        s.readFrom.clear();
        s.writeTo.clear();
        return false;
    };
    if (!in && !in.eof()) return fail("cannot be read");
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return fail("is not a JSON object such as {\"server\": \"http://127.0.0.1:8787\"}");
    for (const std::string& name : OwnMembers()) {
        auto it = doc.find(name);
        if (it == doc.end()) continue;
        const std::string why = Problem(name, *it);
        if (!why.empty())
            engine::ReportProblem(s.readFrom.string() + ": \"" + name + "\" " + why + "; the default is used");
    }
    // The document is kept whole, with members this module does not own and those just reported,
    // so a later save writes them back too.
    s.doc = std::move(doc);
    // Read from the older place: the first save writes the whole file to the new one.
    s.dirty = false;
    return true;
}

const fs::path& PlayerSettings::ReadFrom() { return S().readFrom; }
const fs::path& PlayerSettings::WriteTo() { return S().writeTo; }
const nlohmann::json& PlayerSettings::Document() { return S().doc; }

std::string PlayerSettings::Language() {
    const nlohmann::json* v = Member("language", nlohmann::json::value_t::string);
    if (!v) return "";
    const std::string code = v->get<std::string>();
    // "system", an empty code and an unknown one all come back as "", the same answer as for a
    // missing member.
    return code == "ko" || code == "en" ? code : "";
}
void PlayerSettings::SetLanguage(const std::string& code) {
    Set("language", code == "ko" || code == "en" ? code : std::string("system"));
}

bool PlayerSettings::Fullscreen() { return Flag("fullscreen"); }
void PlayerSettings::SetFullscreen(bool on) { Set("fullscreen", on); }
bool PlayerSettings::ReducedMotion() { return Flag("reducedMotion"); }
void PlayerSettings::SetReducedMotion(bool on) { Set("reducedMotion", on); }
bool PlayerSettings::LargerText() { return Flag("largerText"); }
void PlayerSettings::SetLargerText(bool on) { Set("largerText", on); }

std::optional<WindowPlace> PlayerSettings::Window() {
    auto it = S().doc.find("window");
    // Problem must come first: the const lookups below require all four members to exist.
    if (it == S().doc.end() || !Problem("window", *it).empty()) return std::nullopt;
    const nlohmann::json& w = *it;
    return WindowPlace{w["x"].get<int>(), w["y"].get<int>(), w["width"].get<int>(), w["height"].get<int>()};
}
void PlayerSettings::SetWindow(const WindowPlace& p) {
    // A size of 0 would be rejected by Window on reading, so the last stored place is kept
    // instead.
    if (p.width <= 0 || p.height <= 0) return;
    Set("window", {{"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}});
}

std::string PlayerSettings::ReviewUrl() {
    auto it = S().doc.find("reviewUrl");
    if (it == S().doc.end() || !Problem("reviewUrl", *it).empty()) return "";
    return it->get<std::string>();
}

engine::Event<const std::string&>& PlayerSettings::OnChanged() {
    static engine::Event<const std::string&> changed;
    return changed;
}

void PlayerSettings::Set(const char* member, nlohmann::json value) {
    State& s = S();
    auto it = s.doc.find(member);
    // Numbers compare by value, so a window parsed as unsigned equals the same one set from ints.
    // A missing member differs even from its default: setting an absent flag to false stores it
    // and notifies.
    if (it != s.doc.end() && *it == value) return;
    s.doc[member] = std::move(value);
    // Set before the event, so that a subscriber calling Save writes the new value.
    s.dirty = true;
    OnChanged().Invoke(member);
}

bool PlayerSettings::Save(std::string* error) {
    State& s = S();
    if (!s.dirty) return true;
    if (s.writeTo.empty()) {
        if (error) *error = "no settings file is open";
        return false;
    }
    std::error_code ec;
    // The error code is not examined; the write below decides whether the save succeeded.
    fs::create_directories(s.writeTo.parent_path(), ec);
    std::string why;
    // Private to the player: it may hold the game-services account's key.
    if (!engine::WriteFileAtomically(s.writeTo, s.doc.dump(2) + "\n", 0600, &why)) {
        engine::ReportProblem(why);
        if (error) *error = why;
        // dirty stays set here, so the next Save tries again.
        return false;
    }
    s.readFrom = s.writeTo;
    s.dirty = false;
    return true;
}

void PlayerSettings::Reset() {
    State& s = S();
    // Assigns in place, so references from Document, ReadFrom and WriteTo remain valid but show
    // the emptied state. Subscribers of OnChanged live outside State and are kept.
    s = State{};
}

}  // namespace quorvane
