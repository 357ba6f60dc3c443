// The enumerations the whole game shares. Their values are stored and sent as these numbers.
#pragma once
#include <nlohmann/json.hpp>

namespace quorvane {

enum class EGameMode { Classic = 0, Challenge = 1 };
enum class EStageType { Normal = 0, Bonus = 1, Boss = 2 };
enum class EClass { Normal = 0, Rare = 1, Legend = 2 };
enum class EEffectType {
    SecondAttack = 1,
    BonusAttack = 2,
    LastLife = 3,
    ProjectileSpeedUp = 4,
    GoldArmyTransformation = 5,
    ComboTimeInc = 6,
    BonusExp = 7,
};
enum class ETutorialFlag {
    None = 0,
    IngameTutorial_1 = 1,
    IngameTutorial_2 = 2,
    IngameTutorial_3 = 4,
    IngameTutorial_4 = 8
};
enum class EUserEventFlag { None = 0, ReviewReward = 1 };
enum class EArmyType { Normal = 0, Gold = 1 };
enum class EGameUIMode { Home = 0, Ingame = 1, Result = 2 };
enum class EAdsType { None = 0, Banner = 1, RewardedVideo = 2 };

// The two bit sets combine and test like their numbers.
#define QUORVANE_FLAG_OPERATORS(E)                                                                        \
    constexpr E operator|(E a, E b) { return static_cast<E>(static_cast<int>(a) | static_cast<int>(b)); } \
    constexpr E operator&(E a, E b) { return static_cast<E>(static_cast<int>(a) & static_cast<int>(b)); } \
    constexpr E& operator|=(E& a, E b) { return a = a | b; }
QUORVANE_FLAG_OPERATORS(ETutorialFlag)
QUORVANE_FLAG_OPERATORS(EUserEventFlag)
#undef QUORVANE_FLAG_OPERATORS

}  // namespace quorvane
