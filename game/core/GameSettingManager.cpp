#include "game/core/GameSettingManager.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/resources/ResourceStore.h"

namespace quorvane {

using nlohmann::json;

namespace {

const char* kSettingsAssetName = "GameSettings";
const char* kInAppSettingsKey = "InAppSettings";

// A function-local static is built on first use, so an override can be stored before any manager
// exists. A later override of the same name replaces the earlier one.
std::map<std::string, std::string>& Overrides() {
    static std::map<std::string, std::string> overrides;
    return overrides;
}
std::string& LastLoadError() {
    static std::string error;
    return error;
}

// One visitor over the record's fields, in declaration order, so that reading,
// writing and overriding by name cannot drift apart.
template <class Fn>
void ForEachField(GameSettingsAsset& a, Fn&& fn) {
    // Each name is both the JSON key and the name an override uses, so changing one changes the
    // file format as well. A field left out of this list is neither read nor written, and its key
    // is refused as unknown.
    fn("useLocalLogin", a.useLocalLogin);
    fn("useCustomID", a.useCustomID);
    fn("CustomID", a.CustomID);
    fn("CreateNewUser", a.CreateNewUser);
    fn("NewUserLevel", a.NewUserLevel);
    fn("ArmyCollistionDis", a.ArmyCollistionDis);
    fn("ItemRandomUnlockPrice", a.ItemRandomUnlockPrice);
    fn("BossClearExp", a.BossClearExp);
    fn("forcedStageType", a.forcedStageType);
    fn("forcedStageId", a.forcedStageId);
    fn("VideoAdsRewardAmount", a.VideoAdsRewardAmount);
    fn("TimeRewardTurm", a.TimeRewardTurm);
    fn("TimeRewardAmount", a.TimeRewardAmount);
    fn("normalPerc100", a.normalPerc100);
    fn("rarePerc100", a.rarePerc100);
    fn("legendPerc100", a.legendPerc100);
    fn("StorePageUrl", a.StorePageUrl);
}

bool ReadValue(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}
// A whole number the field can hold: 4294967298 would wrap round to 2.
bool ReadValue(const json& v, int& out) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    } else if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    } else {
        return false;
    }
    out = static_cast<int>(v.get<int64_t>());
    return true;
}
// A finite number within single precision: 1e39 would become an infinity.
bool ReadValue(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) >= 0x1.ffffffp+127 /* rounds to infinity as a float */) return false;
    out = static_cast<float>(d);
    return true;
}
bool ReadValue(const json& v, std::string& out) {
    if (v.is_null()) {
        out.clear();
        return true;
    }
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}
bool ReadValue(const json& v, EStageType& out) {
    if (!v.is_number_integer()) return false;
    const int64_t raw = v.is_number_unsigned() && v.get<uint64_t>() > 2 ? 3 : v.get<int64_t>();
    if (raw < 0 || raw > 2) return false;
    out = static_cast<EStageType>(raw);
    return true;
}

const char* Expected(const bool&) { return "true or false"; }
const char* Expected(const int&) { return "a whole number"; }
const char* Expected(const float&) { return "a number"; }
const char* Expected(const std::string&) { return "a string or null"; }
const char* Expected(const EStageType&) { return "a stage type number (0 Normal, 1 Bonus, 2 Boss)"; }

// "must be a whole number", or for a whole number the field cannot hold, the range it can.
template <class T>
std::string TypeProblem(const json& given, const T& field) {
    if constexpr (std::is_same_v<T, int>)
        if (given.is_number_integer())
            return "must be a whole number from -2147483648 to 2147483647, not " + given.dump();
    if constexpr (std::is_same_v<T, float>)
        if (given.is_number()) return "must be a finite number within single precision, not " + given.dump();
    return std::string("must be ") + Expected(field);
}

json WriteValue(const EStageType& v) { return static_cast<int>(v); }
template <class T>
json WriteValue(const T& v) {
    return v;
}

// Text of a --game-setting value as the JSON value it stands for.
json ParseOverride(const std::string& text) {
    // With exceptions off, text that is not JSON comes back as a discarded value instead of
    // throwing. So 12 becomes a number, true a boolean, and abc a string, which ReadValue then
    // refuses for a number field.
    json v = json::parse(text, nullptr, false);
    if (!v.is_discarded()) return v;
    return text;  // a bare word is a string
}

// The range of each number field that the game can use (a price, an amount or
// a percentage below 0, or a percentage above 100, is no setting). Experience
// and rewards have a designed maximum, so that what the game adds to them (the
// level's bonus experience) and adds them to stays far from the limits of a
// whole number.
struct Range {
    const char* name;
    double low;
    double high;
};
constexpr Range kRanges[] = {
    {"NewUserLevel", 0, std::numeric_limits<int>::max()},
    {"ArmyCollistionDis", 0, std::numeric_limits<float>::max()},
    {"ItemRandomUnlockPrice", 0, std::numeric_limits<int>::max()},
    {"BossClearExp", 0, GameSettingsAsset::kMaxExpOrReward},
    {"VideoAdsRewardAmount", 0, GameSettingsAsset::kMaxExpOrReward},
    {"TimeRewardTurm", 0, std::numeric_limits<int>::max()},
    {"TimeRewardAmount", 0, GameSettingsAsset::kMaxExpOrReward},
    {"normalPerc100", 0, 100},
    {"rarePerc100", 0, 100},
    {"legendPerc100", 0, 100},
};

template <class T>
std::string RangeProblem(const char* name, const T& value) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
        for (const Range& r : kRanges) {
            if (std::string_view(r.name) != name) continue;
            const double v = static_cast<double>(value);
            if (v >= r.low && v <= r.high) return {};
            json shown = value;
            return std::string("\"") + name + "\" must be " +
                   (r.high >= static_cast<double>(std::numeric_limits<int>::max())
                        ? "0 or more"
                        : "from " + json(static_cast<int>(r.low)).dump() + " to " +
                              json(static_cast<int>(r.high)).dump()) +
                   ", not " + shown.dump();
        }
    }
    return {};
}

GameSettingManager* Self() { return GameSettingManager::Instance(); }

}  // namespace

bool GameSettingsAsset::FromJson(const json& j, std::string* error) {
    if (!j.is_object()) {
        if (error) *error = "the record must be a JSON object";
        return false;
    }
    // Read into a fresh copy, taken only when every field is good: a bad field
    // never leaves the record half-written.
    GameSettingsAsset read = *this;
    std::string problem;
    ForEachField(read, [&](const char* name, auto& field) {
        if (!problem.empty() || !j.contains(name)) return;
        if (!ReadValue(j[name], field)) problem = std::string("\"") + name + "\" " + TypeProblem(j[name], field);
        else problem = RangeProblem(name, field);
    });
    if (problem.empty()) {
        for (const auto& item : j.items()) {
            // A plain reference, not a structured binding: clang 14 (the web build's) cannot capture one.
            const std::string& key = item.key();
            if (key == "kind") continue;
            bool known = false;
            ForEachField(read, [&](const char* name, auto&) { known = known || key == name; });
            if (!known) {
                problem = "\"" + key + "\" is not a field of the settings record";
                break;
            }
        }
    }
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    *this = std::move(read);
    return true;
}

bool GameSettingsAsset::Load(engine::ResourceStore& store, GameSettingsAsset& out, std::string* error) {
    const std::string file = SettingsFile(store);
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ": " + what;
        return false;
    };
    if (!store.Find(kSettingsAssetName, ".json"))
        return fail("missing: the game needs its settings record \"GameSettings\"");
    std::string why;
    const json* doc = store.LoadJson(kSettingsAssetName, &why);
    if (!doc) {
        // The store's message names the file as the store knows it; say where it is.
        const size_t colon = why.find(": ");
        return fail(colon == std::string::npos ? why : why.substr(colon + 2));
    }
    GameSettingsAsset read;
    if (!read.FromJson(*doc, &why)) return fail(why);
    out = std::move(read);
    return true;
}

// The path of the record if the store has it, otherwise the path under the store's root where it
// would be expected, so that messages can name a place even for a missing file.
std::string GameSettingsAsset::SettingsFile(const engine::ResourceStore& store) {
    if (const engine::AssetFile* f = store.Find(kSettingsAssetName, ".json")) return f->path.string();
    return (store.Root() / (std::string(kSettingsAssetName) + ".json")).string();
}

json GameSettingsAsset::ToJson() const {
    json out = json::object();
    // The visitor takes a mutable record, so this const method walks a copy.
    GameSettingsAsset copy = *this;
    ForEachField(copy, [&](const char* name, auto& field) { out[name] = WriteValue(field); });
    return out;
}

// True only when the field exists and the value passes both the type and range checks. A refused
// value leaves the field as it was.
bool GameSettingsAsset::SetField(const std::string& name, const std::string& value, std::string* error) {
    bool found = false, ok = true;
    const json v = ParseOverride(value);
    ForEachField(*this, [&](const char* field, auto& member) {
        if (found || name != field) return;
        found = true;
        // A string field takes the text as it is, even when it looks like a number.
        using T = std::decay_t<decltype(member)>;
        if constexpr (std::is_same_v<T, std::string>) {
            member = value;
        } else {
            // Converted and checked in a temporary, since the range is known only after the
            // conversion and a bad value must not reach the record.
            T read = member;
            ok = ReadValue(v, read);
            if (!ok) {
                if (error) *error = "--game-setting " + name + ": \"" + value + "\" " + TypeProblem(v, member);
                return;
            }
            const std::string problem = RangeProblem(field, read);
            if (!problem.empty()) {
                ok = false;
                if (error) *error = "--game-setting " + name + ": " + problem;
                return;
            }
            member = read;
        }
    });
    if (!found && error) *error = "--game-setting " + name + ": no such field of the settings record";
    return found && ok;
}

void GameSettingManager::SetOverride(const std::string& name, const std::string& value) { Overrides()[name] = value; }
void GameSettingManager::ClearOverrides() { Overrides().clear(); }
const std::map<std::string, std::string>& GameSettingManager::OverridesInForce() { return Overrides(); }
const std::string& GameSettingManager::LoadError() { return LastLoadError(); }

void GameSettingManager::Load() {
    GameSettingManager* self = Self();
    if (!self) return;
    LastLoadError().clear();
    // 1. the packaged record (a new record's values while it cannot be read;
    //    the start-up stops on LoadError)
    self->data = GameSettingsAsset{};
    engine::ResourceStore* store = engine::ResourceStore::Current();
    std::string error;
    if (!store) LastLoadError() = "the settings record \"GameSettings\" cannot be read: no resource store is open";
    else if (!GameSettingsAsset::Load(*store, self->data, &error)) LastLoadError() = error;
    if (!LastLoadError().empty()) engine::ReportProblem(LastLoadError());
    for (auto& [name, value] : Overrides()) {
        std::string why;
        if (!self->data.SetField(name, value, &why)) engine::ReportProblem(why);
    }
    // 2. the stored sound switches; 3. a new record when that yields none
    self->inAppSettings = InAppSettings{};
    engine::Prefs* prefs = engine::Prefs::Current();
    const std::string text = prefs ? prefs->GetString(kInAppSettingsKey, "") : "";
    const json stored = json::parse(text, nullptr, false);
    if (!text.empty() && stored.is_object()) {
        if (auto it = stored.find("isOffBGM"); it != stored.end() && it->is_boolean())
            self->inAppSettings.isOffBGM = *it;
        if (auto it = stored.find("isOffSFX"); it != stored.end() && it->is_boolean())
            self->inAppSettings.isOffSFX = *it;
    } else if (!text.empty()) {
        engine::ReportProblem("stored preference \"InAppSettings\" is not a JSON object (" + text +
                              "); the sound switches start on and are stored again at exit");
    }
}

// Writes both switches as one JSON object. False means they were not saved, with the reason in
// LastSaveError; without a manager there is nothing to save and the answer is true.
bool GameSettingManager::Save() {
    // Cleared first so that a message from an earlier attempt does not outlive a successful one.
    LastSaveError().clear();
    GameSettingManager* self = Self();
    engine::Prefs* prefs = engine::Prefs::Current();
    if (!self) return true;
    if (!prefs) {
        LastSaveError() = "the sound switches were not saved: no stored preferences are open";
        engine::ReportProblem(LastSaveError());
        return false;
    }
    const json stored = {{"isOffBGM", self->inAppSettings.isOffBGM}, {"isOffSFX", self->inAppSettings.isOffSFX}};
    prefs->SetString(kInAppSettingsKey, stored.dump());
    std::string error;
    if (!prefs->Save(&error)) {
        LastSaveError() = "the sound switches were not saved: " + error;
        return false;
    }
    return true;
}

std::string& GameSettingManager::LastSaveError() {
    static std::string error;
    return error;
}

bool GameSettingManager::IsOffBGM() { return Self() && Self()->inAppSettings.isOffBGM; }
bool GameSettingManager::IsOffSFX() { return Self() && Self()->inAppSettings.isOffSFX; }

// A switch is stored as soon as it changes, not only at teardown: a run that
// ends without one (a crash, a kill) keeps the player's choice.
void GameSettingManager::SetIsOffBGM(bool value) {
    if (!Self()) return;
    const bool changed = Self()->inAppSettings.isOffBGM != value;
    Self()->inAppSettings.isOffBGM = value;
    if (changed) Save();
    if (Self()->OnChangedBGM.HasSubscribers()) Self()->OnChangedBGM.Invoke(Self()->inAppSettings.isOffBGM);
}

void GameSettingManager::SetIsOffSFX(bool value) {
    if (!Self()) return;
    const bool changed = Self()->inAppSettings.isOffSFX != value;
    Self()->inAppSettings.isOffSFX = value;
    if (changed) Save();
    if (Self()->OnChangedSFX.HasSubscribers()) Self()->OnChangedSFX.Invoke(Self()->inAppSettings.isOffSFX);
}

std::string GameSettingManager::CustomID() { return Self() ? Self()->data.CustomID : ""; }
bool GameSettingManager::CreateNewUser() { return Self() && Self()->data.CreateNewUser; }
int GameSettingManager::NewUserLevel() { return Self() ? Self()->data.NewUserLevel : 1; }
float GameSettingManager::ArmyCollistionDis() { return Self() ? Self()->data.ArmyCollistionDis : 0.6f; }
int GameSettingManager::ItemRandomUnlockPrice() { return Self() ? Self()->data.ItemRandomUnlockPrice : 100; }
int GameSettingManager::BossClearExp() { return Self() ? Self()->data.BossClearExp : 40; }
EStageType GameSettingManager::ForcedStageType() {
    return Self() ? Self()->data.ForcedStageType() : EStageType::Normal;
}
int GameSettingManager::VideoAdsRewardAmount() { return Self() ? Self()->data.VideoAdsRewardAmount : 40; }
int GameSettingManager::TimeRewardTurm() { return Self() ? Self()->data.TimeRewardTurm : 480; }
int GameSettingManager::TimeRewardAmount() { return Self() ? Self()->data.TimeRewardAmount : 60; }
int GameSettingManager::NormalPerc100() { return Self() ? Self()->data.NormalPerc100() : 0; }
int GameSettingManager::RarePerc100() { return Self() ? Self()->data.RarePerc100() : 0; }
int GameSettingManager::LegendPerc100() { return Self() ? Self()->data.LegendPerc100() : 0; }
std::string GameSettingManager::StorePageUrl() {
    return Self() ? Self()->data.StorePageUrl : GameSettingsAsset().StorePageUrl;
}

// One draw decides the class by stacking the bands. With Legend at 5 and Rare at 20, draws 0 to 4
// are Legend, 5 to 24 Rare and 25 to 99 Normal. NormalPerc100 is not consulted, so changing it
// alone does not alter the odds.
EClass GameSettingManager::GetRandomClass() {
    // 1. a draw r in 0..99
    const int r = engine::Random::Range(0, 100);
    // 2. Legend below its percentage; 3. Rare in the next band; 4. Normal is the remainder
    if (r < LegendPerc100()) return EClass::Legend;
    // The limit is the sum because draws below the Legend share have already returned; comparing
    // with the Rare share alone would shrink its band.
    if (r < LegendPerc100() + RarePerc100()) return EClass::Rare;
    return EClass::Normal;
}

}  // namespace quorvane
