/*
 * Keeps one device identifier in the stored preferences, works out challenge positions from a
 * stage level, and maps effect types and classes to ids, colours and text.
 */
#include "game/core/GLOBAL.h"

#include <cstdio>
#include <random>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace quorvane {

// A stored id wins, so once saved it stays the same between runs. With no preferences open nothing
// is kept, and each call makes a new id.
std::string GLOBAL::GetDeviceId() {
    engine::Prefs* prefs = engine::Prefs::Current();
    if (prefs && prefs->HasKey(DEVICE_ID_KEY)) return prefs->GetString(DEVICE_ID_KEY);
    // 64 bits from the system's entropy source, as 16 hex digits like an Android id.
    std::random_device rd;
    // One draw fills the upper 32 bits, the next the lower 32.
    const unsigned long long id = (static_cast<unsigned long long>(rd()) << 32) ^ rd();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", id);
    if (prefs) {
        prefs->SetString(DEVICE_ID_KEY, text);
        prefs->Save();
    }
    return text;
}

// Levels count from 1: with 5 stages per set, levels 1 to 5 give set 0 and level 6 gives set 1.
int GLOBAL::CalculateChallengeSetIdx(int stageLv) { return (stageLv - 1) / ChallengeNomberOfStagesPerSet; }

// Position within the set, from 0: level 5 gives 4, level 6 gives 0 again.
int GLOBAL::CalculateChallengeStageIdx(int stageLv) { return (stageLv - 1) % ChallengeNomberOfStagesPerSet; }

std::string GLOBAL::GetLevelEffectID(EEffectType type) {
    switch (type) {
        case EEffectType::SecondAttack: return "LV_EF_1";
        case EEffectType::BonusAttack: return "LV_EF_2";
        case EEffectType::LastLife: return "LV_EF_3";
        case EEffectType::ProjectileSpeedUp: return "LV_EF_4";
        case EEffectType::GoldArmyTransformation: return "LV_EF_5";
        // The numbers do not follow the case order here, so an id cannot be computed from a
        // position.
        case EEffectType::ComboTimeInc: return "LV_EF_7";
        case EEffectType::BonusExp: return "LV_EF_6";
    }
    engine::Log::Error("EEffectType(" + std::to_string(static_cast<int>(type)) + ") is not implemented.");
    return "";
}

engine::Color GLOBAL::GetClassColor(EClass cls) {
    const char* html = nullptr;
    if (cls == EClass::Legend) html = "#F65B5BFF";
    else if (cls == EClass::Rare) html = "#BFE2FFFF";
    // A class without its own colour is white.
    if (!html) return engine::Color::White();
    return engine::Color::FromHtml(html).value_or(engine::Color::White());
}

std::string GLOBAL::GetClassText(EClass cls) {
    if (cls == EClass::Legend) return "Legend";
    if (cls == EClass::Rare) return "Rare";
    return "Normal";
}

}  // namespace quorvane
