/*
 * Converts the player's profile to JSON and back. Writing goes from ToJson, which builds the
 * document, through WriteJson, which gives floats their fixed textual form. Reading goes from
 * FromJsonText, whose LinearBuilder turns parser events into a document, to FromJson, which checks
 * it member by member through Reader objects. The first fault found is kept with its full path,
 * and the caller's UserData is replaced only when the whole profile has been read. Large maps are
 * appended to directly in both directions, because an ordered_json object searches its members one
 * by one for a key.
 */
#include "game/profile/UserData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace quorvane {

using nlohmann::ordered_json;

namespace {

// JSON has no infinities: a float that is not finite (never read from a profile,
// which refuses them) is written as the nearest number JSON can hold, never as
// null, which would make the stored profile unreadable.
float Writable(float value) {
    if (std::isnan(value)) return 0.0f;
    // lowest() is the most negative float; min() would be the smallest positive normal one.
    if (std::isinf(value)) return value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    return value;
}

// The shortest decimal text that reads back to `value` as a float, always with a
// decimal point: 0.5, 1.0, 1.0e-05.
std::string FloatText(float value) {
    value = Writable(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // The shortest form may have no point at all: "1" becomes "1.0", and "1e-05" gets its ".0"
    // before the exponent, as "1.0e-05".
    if (text.find('.') == std::string::npos) {
        const size_t exponent = text.find('e');
        if (exponent == std::string::npos) text += ".0";
        else text.insert(exponent, ".0");
    }
    return text;
}

// A float as a JSON number: the double nearest its shortest decimal text, which
// every shortest-form JSON writer prints as that text.
ordered_json FloatValue(float value) {
    value = Writable(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Widening the float directly would expose its rounding: 0.1f as a double prints as
    // 0.10000000149011612, while going through the text "0.1" gives the double that prints as 0.1.
    return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

// Compact JSON, every float in FloatText's form.
void WriteJson(const ordered_json& v, std::string& out) {
    switch (v.type()) {
        case ordered_json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                // Dumping the key as a JSON string of its own adds the quotes and escapes any
                // special characters in it.
                out += ordered_json(it.key()).dump();
                out += ':';
                WriteJson(it.value(), out);
            }
            out += '}';
            break;
        }
        case ordered_json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                WriteJson(v[i], out);
            }
            out += ']';
            break;
        }
        // Narrowing back to float restores the value FloatValue started from, so the shortest
        // float text is found rather than the longer one a double may need.
        case ordered_json::value_t::number_float: out += FloatText(static_cast<float>(v.get<double>())); break;
        default: out += v.dump(); break;
    }
}

// --- reading --------------------------------------------------------------

// Reads the members of one JSON object; the first fault is kept with its path.
class Reader {
public:
    // Only a reference to the object is kept, so the JSON must outlive the reader. `path` is the
    // full path from the root, empty for the profile itself.
    Reader(const ordered_json& object, std::string path) : m_object(object), m_path(std::move(path)) {}

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    void Fail(const std::string& where, const std::string& what) {
        // Later faults are ignored, so a caller may read several members in a row and test Ok()
        // once at the end.
        if (m_error.empty()) m_error = Path(where) + ": " + what;
    }
    // Takes a fault found by a reader of a nested record (its text names the full path).
    void Adopt(const std::string& fullError) {
        // The text is taken as it stands; passing it through Fail would put this reader's path in
        // front of a path that is already complete.
        if (m_error.empty()) m_error = fullError;
    }
    std::string Path(const std::string& member) const { return m_path.empty() ? member : m_path + "." + member; }

    // The member, or nullptr when missing.
    const ordered_json* Member(const char* name) const {
        auto it = m_object.find(name);
        return it == m_object.end() ? nullptr : &*it;
    }

    void Int(const char* name, int& out) {
        const ordered_json* v = Member(name);
        // A missing member is no fault: `out` keeps the value the caller put there, which is how
        // defaults survive. The other readers below follow the same rule. A null, however, is a
        // fault here.
        if (!v) return;
        if (!ReadInt(*v, out)) Fail(name, "expected a whole number");
    }
    template <class E>
    void Flags(const char* name, E& out) {
        // Starting from the current value keeps the flags unchanged when the member is missing or
        // refused. The number is not compared with the values E declares, so unknown bits pass
        // through.
        int raw = static_cast<int>(out);
        Int(name, raw);
        out = static_cast<E>(raw);
    }
    void Bool(const char* name, bool& out) {
        const ordered_json* v = Member(name);
        if (!v) return;
        if (v->is_boolean()) out = v->get<bool>();
        else Fail(name, "expected true or false");
    }
    // A finite number within single precision (1e39 would become an infinity).
    void Float(const char* name, float& out) {
        const ordered_json* v = Member(name);
        if (!v) return;
        if (!v->is_number()) {
            Fail(name, "expected a number");
            return;
        }
        const double d = v->get<double>();
        // The bound lies halfway between the largest float and 2^128. Ties round to the even
        // neighbour, which here is infinity, so the bound itself is refused too; doubles just
        // below it round down to the largest float.
        if (!std::isfinite(d) || std::fabs(d) >= 0x1.ffffffp+127 /* rounds to infinity as a float */) {
            Fail(name, "expected a number within single precision (at most 3.4e38 either way)");
            return;
        }
        out = static_cast<float>(d);
    }
    // null reads as absent: the value of a new profile stays.
    void Text(const char* name, std::string& out) {
        const ordered_json* v = Member(name);
        if (!v || v->is_null()) return;
        if (v->is_string()) out = v->get<std::string>();
        else Fail(name, "expected a string or null");
    }
    // null reads as none.
    void OptionalText(const char* name, std::optional<std::string>& out) {
        const ordered_json* v = Member(name);
        if (!v) return;
        // Unlike Text, null here clears whatever `out` held, while a missing member leaves it
        // alone.
        if (v->is_null()) out.reset();
        else if (v->is_string()) out = v->get<std::string>();
        else Fail(name, "expected a string or null");
    }

private:
    static bool ReadInt(const ordered_json& v, int& out) {
        // Must come before the signed test, because is_number_integer() is true for unsigned
        // numbers as well. 2147483648 is refused here, one above the largest int.
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        if (v.is_number_integer()) {
            const auto i = v.get<int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
            out = static_cast<int>(i);
            return true;
        }
        if (v.is_number_float()) {  // 3.0 is a whole number too
            const double d = v.get<double>();
            // The range is tested before the cast because converting a double that does not fit an
            // int is undefined. 3.5 fails the first test, and 3e9 the last.
            if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
                return false;
            out = static_cast<int>(d);
            return true;
        }
        return false;
    }

    const ordered_json& m_object;
    std::string m_path;
    std::string m_error;
};

// An object member whose value is an object of records, each read by `readRecord`.
// null reads as absent (an empty map).
template <class Map, class ReadRecord>
void ReadRecordMap(Reader& parent, const char* name, Map& out, ReadRecord&& readRecord) {
    const ordered_json* v = parent.Member(name);
    if (!v || v->is_null()) return;
    if (!v->is_object()) {
        parent.Fail(name, "expected an object");
        return;
    }
    // Filled apart from `out`, so a fault in a later record leaves the caller's map as it was.
    Map read;
    read.reserve(v->size());
    for (auto it = v->begin(); it != v->end() && parent.Ok(); ++it) {
        const std::string where = std::string(name) + "." + it.key();
        if (!it.value().is_object()) {
            parent.Fail(where, "expected an object");
            return;
        }
        // The nested reader gets the full path, so a fault reads like
        // "challengeInfos.abc.clearedStageLevel: expected a whole number".
        Reader record(it.value(), parent.Path(where));
        typename Map::mapped_type value{};
        readRecord(record, value);
        if (!record.Ok()) {
            parent.Adopt(record.Error());
            return;
        }
        // The member's name in the JSON becomes the map key; an id inside the record is not
        // compared with it.
        read[it.key()] = value;
    }
    out = std::move(read);
}

// Adds a member at the end of an object whose keys are known to be new, without
// the object's own search for the key (which would make a large map quadratic).
void AppendMember(ordered_json& object, const std::string& key, ordered_json value) {
    auto& members = object.get_ref<ordered_json::object_t&>();
    // nlohmann's ordered_map derives from a vector of pairs, and its own emplace scans that vector
    // for the key. Appending through the base skips the scan, so a key that is already there would
    // end up in the object twice.
    static_cast<std::vector<std::pair<const std::string, ordered_json>>&>(members).emplace_back(key, std::move(value));
}

// Builds an ordered_json from the parser's events in linear time: members are
// appended, and a per-object index finds a key given twice (the last value wins,
// in the first place, as the usual reader does).
class LinearBuilder {
public:
    using number_integer_t = ordered_json::number_integer_t;
    using number_unsigned_t = ordered_json::number_unsigned_t;
    using number_float_t = ordered_json::number_float_t;
    using string_t = ordered_json::string_t;
    using binary_t = ordered_json::binary_t;

    explicit LinearBuilder(ordered_json& root) : m_root(root) {}

    // Put answers with an address that is never null, so these handlers return true, which tells
    // the parser to go on.
    bool null() { return Put(nullptr) != nullptr; }
    bool boolean(bool v) { return Put(v) != nullptr; }
    bool number_integer(number_integer_t v) { return Put(v) != nullptr; }
    bool number_unsigned(number_unsigned_t v) { return Put(v) != nullptr; }
    bool number_float(number_float_t v, const string_t&) { return Put(v) != nullptr; }
    bool string(string_t& v) { return Put(std::move(v)) != nullptr; }
    bool binary(binary_t& v) { return Put(ordered_json::binary(std::move(v))) != nullptr; }
    bool start_object(std::size_t) {
        // The container is placed in its parent first and its address is then put on the stack.
        // That address stays good while the container is open, because the parent receives no
        // further member until the matching end event pops it.
        m_stack.push_back({Put(ordered_json::object()), {}, {}});
        return true;
    }
    bool key(string_t& k) {
        // The key waits here until the next event brings its value, which Put then files under it.
        m_stack.back().key = std::move(k);
        return true;
    }
    bool end_object() {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        m_stack.push_back({Put(ordered_json::array()), {}, {}});
        return true;
    }
    bool end_array() {
        m_stack.pop_back();
        return true;
    }
    // Returning false makes sax_parse return false, which FromJsonText reports as text that is not
    // JSON.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // A container whose end has not been read yet. `keys` holds positions rather than addresses,
    // since the member vector may move its elements as it grows.
    struct Open {
        ordered_json* value;
        std::unordered_map<std::string, size_t> keys;  // objects only
        std::string key;
    };

    // Places a value where the parser is, answering where it now lives.
    ordered_json* Put(ordered_json v) {
        // With nothing open, the value is the document itself, whether a plain value or the
        // outermost container.
        if (m_stack.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Open& open = m_stack.back();
        if (open.value->is_array()) {
            open.value->push_back(std::move(v));
            return &open.value->back();
        }
        auto& members = static_cast<std::vector<std::pair<const std::string, ordered_json>>&>(
            open.value->get_ref<ordered_json::object_t&>());
        auto [it, added] = open.keys.emplace(open.key, members.size());
        // A repeated key overwrites in place: {"Level":1,"Coin":2,"Level":3} yields Level 3
        // followed by Coin 2. If the new value is a container, it gets a fresh entry on the stack
        // with an empty index.
        if (!added) {
            members[it->second].second = std::move(v);
            return &members[it->second].second;
        }
        members.emplace_back(open.key, std::move(v));
        return &members.back().second;
    }

    ordered_json& m_root;
    std::vector<Open> m_stack;
};

}  // namespace

const std::vector<std::string>& UserData::MemberNames() {
    // Listed in the order ToJson writes them. pendingReports is included although ToJson leaves it
    // out when there are none, so a name here need not occur in a given profile.
    static const std::vector<std::string> names = {"Level",
                                                   "CurExp",
                                                   "Coin",
                                                   "CurEquipedProjID",
                                                   "LastRewardedTime",
                                                   "TutorialFlag",
                                                   "UserEventFlag",
                                                   "projectileItemInfos",
                                                   "challengeInfos",
                                                   "expBoosterInfos",
                                                   "pendingReports"};
    return names;
}

ordered_json UserData::ToJson() const {
    // ordered_json keeps members as they are added, so the order of these assignments is the order
    // in the stored text.
    ordered_json j = ordered_json::object();
    j["Level"] = Level;
    j["CurExp"] = CurExp;
    j["Coin"] = Coin;
    j["CurEquipedProjID"] = CurEquipedProjID;
    // Both branches are wrapped so that the conditional has a single type. The null reads back as
    // none through OptionalText.
    j["LastRewardedTime"] = LastRewardedTime ? ordered_json(*LastRewardedTime) : ordered_json(nullptr);
    j["TutorialFlag"] = static_cast<int>(TutorialFlag);
    j["UserEventFlag"] = static_cast<int>(UserEventFlag);

    ordered_json items = ordered_json::object();
    items.get_ref<ordered_json::object_t&>().reserve(projectileItemInfos.size());
    for (const auto& [id, info] : projectileItemInfos) {
        ordered_json record = ordered_json::object();
        record["projectileID"] = info.projectileID;
        record["isLocked"] = info.isLocked;
        // The ids come from a map and so cannot repeat, which is what AppendMember requires.
        AppendMember(items, id, std::move(record));
    }
    j["projectileItemInfos"] = std::move(items);

    ordered_json challenges = ordered_json::object();
    for (const auto& [id, info] : challengeInfos) {
        ordered_json record = ordered_json::object();
        record["challengeId"] = info.challengeId;
        record["clearedStageLevel"] = info.clearedStageLevel;
        AppendMember(challenges, id, std::move(record));
    }
    j["challengeInfos"] = std::move(challenges);

    ordered_json boosters = ordered_json::array();
    for (const auto& booster : expBoosterInfos) {
        ordered_json record = ordered_json::object();
        record["utcStartDate"] = booster.utcStartDate;
        record["utcEndDate"] = booster.utcEndDate;
        record["incExpRatio"] = FloatValue(booster.incExpRatio);
        boosters.push_back(std::move(record));
    }
    j["expBoosterInfos"] = std::move(boosters);
    // Written only when there is something to report; reading treats the missing member as an
    // empty list.
    if (!pendingReports.empty()) {
        ordered_json reports = ordered_json::array();
        for (const auto& report : pendingReports) reports.push_back(report);
        j["pendingReports"] = std::move(reports);
    }
    return j;
}

std::string UserData::ToJsonText() const {
    std::string out;
    // dump() would print a small float as 1e-05; WriteJson keeps the decimal point in every float.
    WriteJson(ToJson(), out);
    return out;
}

bool UserData::FromJson(const ordered_json& j, UserData& out, std::string* error) {
    // Checked first because Reader looks members up by name, which only makes sense on an object.
    // `error` may be null here and below.
    if (!j.is_object()) {
        if (error) *error = "the profile is not a JSON object";
        return false;
    }
    UserData data;  // a new profile's values for whatever is missing
    // Only the names asked for below are looked up, so members the profile does not know are
    // passed over without a fault and are not written back later.
    Reader r(j, "");
    r.Int("Level", data.Level);
    r.Int("CurExp", data.CurExp);
    r.Int("Coin", data.Coin);
    r.Text("CurEquipedProjID", data.CurEquipedProjID);
    r.OptionalText("LastRewardedTime", data.LastRewardedTime);
    r.Flags("TutorialFlag", data.TutorialFlag);
    r.Flags("UserEventFlag", data.UserEventFlag);
    // The plain members above may all be tried after a fault, but the maps and lists can be long,
    // so each is walked only while nothing has failed.
    if (r.Ok()) {
        ReadRecordMap(r, "projectileItemInfos", data.projectileItemInfos,
                      [](Reader& rec, UserProjectileItemInfo& info) {
                          rec.Text("projectileID", info.projectileID);
                          rec.Bool("isLocked", info.isLocked);
                      });
    }
    if (r.Ok()) {
        ReadRecordMap(r, "challengeInfos", data.challengeInfos, [](Reader& rec, UserChallengeInfo& info) {
            rec.Text("challengeId", info.challengeId);
            rec.Int("clearedStageLevel", info.clearedStageLevel);
        });
    }
    if (r.Ok()) {
        // A null list counts as absent, as it does for the maps.
        if (const ordered_json* list = r.Member("expBoosterInfos"); list && !list->is_null()) {
            if (!list->is_array()) {
                r.Fail("expBoosterInfos", "expected a list");
            } else {
                std::vector<ExpBoosterInfo> boosters;
                for (size_t i = 0; i < list->size() && r.Ok(); ++i) {
                    const std::string where = "expBoosterInfos[" + std::to_string(i) + "]";
                    const ordered_json& item = (*list)[i];
                    if (!item.is_object()) {
                        r.Fail(where, "expected an object");
                        break;
                    }
                    // `where` is already the full path, since these records hang directly from the
                    // root: a bad ratio in the second one is reported at
                    // "expBoosterInfos[1].incExpRatio".
                    Reader rec(item, where);
                    ExpBoosterInfo booster;
                    rec.Text("utcStartDate", booster.utcStartDate);
                    rec.Text("utcEndDate", booster.utcEndDate);
                    rec.Float("incExpRatio", booster.incExpRatio);
                    if (!rec.Ok()) {
                        r.Adopt(rec.Error());
                        break;
                    }
                    boosters.push_back(std::move(booster));
                }
                if (r.Ok()) data.expBoosterInfos = std::move(boosters);
            }
        }
    }
    if (r.Ok()) {
        if (const ordered_json* list = r.Member("pendingReports"); list && !list->is_null()) {
            if (!list->is_array()) {
                r.Fail("pendingReports", "expected a list");
            } else {
                for (size_t i = 0; i < list->size() && r.Ok(); ++i) {
                    // Texts go straight into `data` without a list of their own, because `data` is
                    // dropped as a whole when any entry fails.
                    if (!(*list)[i].is_string()) r.Fail("pendingReports[" + std::to_string(i) + "]", "expected a text");
                    else data.pendingReports.push_back((*list)[i].get<std::string>());
                }
            }
        }
    }
    if (!r.Ok()) {
        if (error) *error = r.Error();
        return false;
    }
    // The only write to `out`, reached when every check has passed, so a refused profile leaves
    // the caller's data unchanged.
    out = std::move(data);
    return true;
}

bool UserData::FromJsonText(const std::string& text, UserData& out, std::string* error) {
    ordered_json j;
    LinearBuilder builder(j);
    // The whole text must be one JSON value: empty text, or anything but white space after the
    // value, fails. What was built up to that point is dropped with `j`.
    if (!ordered_json::sax_parse(text, &builder)) {
        if (error) *error = "the text is not JSON";
        return false;
    }
    return FromJson(j, out, error);
}

}  // namespace quorvane
