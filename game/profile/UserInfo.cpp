#include "game/profile/UserInfo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/core/Saturating.h"
#include "game/profile/AESCryptor.h"

#ifndef QV_PROFILE_SAVE_KEY
#error "QV_PROFILE_SAVE_KEY (the cipher key of the stored profile) must be set by the build"
#endif

namespace quorvane {

namespace {

// The key the stored profile is enciphered with. It comes from the build and is
// never written to a log or a message.
constexpr std::string_view kSaveKey = QV_PROFILE_SAVE_KEY;
static_assert(!kSaveKey.empty(), "QV_PROFILE_SAVE_KEY must not be empty");

// The fixed text whose cipher text names the stored entry.
constexpr std::string_view kEntryNameText = "UserInfoDataJson";

// A level effect: 0 below `firstLevel`, else (Level - 8) x step + base in single precision, clamped.
float LevelEffect(int level, int firstLevel, float step, float base, float maximum) {
    if (level < firstLevel) return 0.0f;
    const float value = static_cast<float>(static_cast<int64_t>(level) - 8) * step + base;
    return std::clamp(value, 0.0f, maximum);
}

// Shortest text that reads back to the same float ("0.15", "20", "0").
std::string FloatLogText(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Keeps an unreadable entry's text in a new file of the data directory, named
// with the time so that a later damage does not overwrite an earlier one.
// Answers the file, or an empty path with `error` set.
std::filesystem::path KeepDamagedText(const std::filesystem::path& dir, const std::string& text, std::string& error) {
    const std::string stamp = DateTimeText::Format(std::chrono::system_clock::now(), "yyyyMMdd-HHmmss");
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string name = "profile-damaged-" + stamp;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        const std::filesystem::path file = dir / (name + ".txt");
        // O_EXCL: never replaces a file that is there already; 0600 like
        // prefs.json, since it holds the same entry.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!out) {
            const int err = errno;
            if (fd >= 0) ::close(fd);
            if (err == EEXIST) continue;
            error = "cannot create " + file.string() + ": " + std::strerror(err);
            return {};
        }
        // Only a copy that is complete on disk counts: on a full disk the write,
        // the flush or the sync fails, and the partial copy is removed again.
        bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        written = std::fflush(out) == 0 && written;
        written = ::fsync(fileno(out)) == 0 && written;
        const int err = errno;
        const bool closed = std::fclose(out) == 0;
        if (!written || !closed) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            error = "cannot write " + file.string() + ": " + std::strerror(written ? errno : err);
            return {};
        }
        // Its name is on the disk too before the entry may be replaced.
        std::string syncError;
        if (!engine::SyncDirectory(dir, &syncError)) {
            error = "cannot keep " + file.string() + ": " + syncError;
            return {};
        }
        return file;
    }
    error = "too many kept profiles named profile-damaged-" + stamp + " in " + dir.string();
    return {};
}

}  // namespace

UserData& UserInfo::Data() {
    if (!data) data.emplace();
    return *data;
}

const UserData& UserInfo::Data() const {
    static const UserData newProfile;
    return data ? *data : newProfile;
}

engine::Event<int>& UserInfo::CoinTotalSettled() {
    static engine::Event<int> event;
    return event;
}

// --- level and experience ---------------------------------------------------

// Coins, experience and levels have no designed bounds, but they stop at the
// limits of their number rather than wrap round (Saturating.h).
int UserInfo::MaxExp() const {
    const int64_t maxExp = static_cast<int64_t>(CurLevel()) * 100 + 100;
    return static_cast<int>(
        std::clamp<int64_t>(maxExp, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void UserInfo::AddExp(int addExp) {
    UserData& d = Data();
    d.CurExp = SaturatingAdd(d.CurExp, addExp);
    const int maxExp = MaxExp();
    if (d.CurExp >= maxExp) {
        d.CurExp = SaturatingSubtract(d.CurExp, maxExp);
        d.Level = SaturatingAdd(d.Level, 1);
    }
}

void UserInfo::AddCoin(int addCoin) { Data().Coin = SaturatingAdd(Data().Coin, addCoin); }

// --- level effects ------------------------------------------------------------

float UserInfo::EF_SecondAttackPerc() const { return LevelEffect(CurLevel(), 2, 0.02f, 0.27f, 0.6f); }
float UserInfo::EF_BonusAttackRatio() const { return LevelEffect(CurLevel(), 3, 0.02f, 0.16f, 0.5f); }
float UserInfo::EF_LastLifePerc() const { return LevelEffect(CurLevel(), 4, 0.01f, 0.09f, 0.3f); }
float UserInfo::EF_ProjectileSpeedUpRatio() const { return LevelEffect(CurLevel(), 5, 0.02f, 0.10f, 0.4f); }
float UserInfo::EF_GoldArmyTransformationRatio() const { return LevelEffect(CurLevel(), 6, 0.01f, 0.06f, 0.2f); }
float UserInfo::EF_ComboTimeInc() const { return LevelEffect(CurLevel(), 7, 0.02f, 0.10f, 0.5f); }

int UserInfo::EF_BonusExp() const {
    const int level = CurLevel();
    if (level < 8) return 0;
    // Counted wide, so the largest levels stop at the maximum instead of wrapping round.
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(level) + 12, 0, 40));
}

bool UserInfo::CheckActivatedEffect(EEffectType effect) const {
    switch (effect) {
        case EEffectType::SecondAttack: return EF_SecondAttackPerc() > 0;
        case EEffectType::BonusAttack: return EF_BonusAttackRatio() > 0;
        case EEffectType::LastLife: return EF_LastLifePerc() > 0;
        case EEffectType::ProjectileSpeedUp: return EF_ProjectileSpeedUpRatio() > 0;
        case EEffectType::GoldArmyTransformation: return EF_GoldArmyTransformationRatio() > 0;
        case EEffectType::ComboTimeInc: return EF_ComboTimeInc() > 0;
        case EEffectType::BonusExp: return EF_BonusExp() > 0;
    }
    engine::Log::Error("EEffect(" + std::to_string(static_cast<int>(effect)) + ") is not implemented.");
    return false;
}

// --- equipped item and flags -----------------------------------------------------

void UserInfo::SetCurEquipedProjectileID(const std::string& value) {
    Data().CurEquipedProjID = value;
    OnChangedCurEquipedProjectileID.Invoke(value);
}

bool UserInfo::IsClearedTutorial(ETutorialFlag flag) const {
    const int bits = static_cast<int>(flag);
    return (static_cast<int>(TutorialFlag()) & bits) == bits;
}

bool UserInfo::IsClearedUserEvent(EUserEventFlag flag) const {
    const int bits = static_cast<int>(flag);
    return (static_cast<int>(UserEventFlag()) & bits) == bits;
}

// --- owned items ----------------------------------------------------------------------

void UserInfo::AddProjectileItemInfo(const std::string& itemId, bool isLocked) {
    auto& items = Data().projectileItemInfos;
    auto it = items.find(itemId);
    if (it != items.end()) {
        it->second.isLocked = isLocked;
        return;
    }
    items.emplace(itemId, UserProjectileItemInfo{itemId, isLocked});
}

bool UserInfo::IsLockedItem(const std::string& itemId) const {
    const auto& items = Data().projectileItemInfos;
    auto it = items.find(itemId);
    return it == items.end() || it->second.isLocked;
}

// --- experience boosters ----------------------------------------------------------------

void UserInfo::SetExpBoosterInfos(const std::vector<ExpBoosterInfo>& infos) {
    auto& boosters = Data().expBoosterInfos;
    boosters.clear();
    boosters.insert(boosters.end(), infos.begin(), infos.end());
}

bool UserInfo::TryGetExpBoosterInfo(int idx, ExpBoosterInfo& info) const {
    const auto& boosters = Data().expBoosterInfos;
    if (idx < 0 || static_cast<size_t>(idx) >= boosters.size()) {
        info = ExpBoosterInfo{};
        return false;
    }
    info = boosters[static_cast<size_t>(idx)];
    return true;
}

float UserInfo::GetTotalIncExpRatio(DateTimeText::TimePoint utcNow) {
    auto& boosters = Data().expBoosterInfos;
    float total = 0.0f;
    std::vector<size_t> ended;
    for (size_t i = 0; i < boosters.size(); ++i) {
        std::chrono::system_clock::duration remainedTime{};
        if (boosters[i].CheckIsRemainedTime(utcNow, remainedTime)) total += boosters[i].incExpRatio;
        else ended.push_back(i);
    }
    // highest index first, so that the indices still to remove stay valid
    for (auto it = ended.rbegin(); it != ended.rend(); ++it)
        boosters.erase(boosters.begin() + static_cast<std::ptrdiff_t>(*it));
    return total;
}

// --- challenge progress ------------------------------------------------------------------

void UserInfo::SetChallengeInfo(const std::string& id, int clearedStageLevel) {
    auto& challenges = Data().challengeInfos;
    auto it = challenges.find(id);
    if (it != challenges.end()) {
        it->second.clearedStageLevel = clearedStageLevel;
        return;
    }
    challenges.emplace(id, UserChallengeInfo{id, clearedStageLevel});
}

int UserInfo::GetClearedStageLevel(const std::string& challengeId) const {
    const auto& challenges = Data().challengeInfos;
    auto it = challenges.find(challengeId);
    return it == challenges.end() ? 0 : it->second.clearedStageLevel;
}

// --- local save -------------------------------------------------------------------------------

const std::string& UserInfo::EntryName() {
    static const std::string name = AESCryptor::Encrypt(kEntryNameText, kSaveKey).value_or("");
    return name;
}

bool UserInfo::SaveToLocal(std::string* error) {
    auto fail = [&](const std::string& why) {
        engine::ReportProblem("The profile was not saved: " + why);
        LastSaveErrorRef() = "the profile was not saved: " + why;
        if (error) *error = LastSaveErrorRef();
        return false;
    };
    engine::Prefs* prefs = engine::Prefs::Current();
    if (!prefs) return fail("no stored preferences are open.");
    if (m_protectEntry)
        return fail("the stored entry could not be read nor kept aside, so it is left as it is in " +
                    prefs->File().string() + " (this run plays on a new profile that is not stored).");
    const std::optional<std::string> value = AESCryptor::Encrypt(Data().ToJsonText(), kSaveKey);
    if (!value) return fail("it could not be enciphered.");
    prefs->SetString(EntryName(), *value);
    std::string saveError;
    if (!prefs->Save(&saveError)) return fail("cannot write " + prefs->File().string() + ": " + saveError);
    LastSaveErrorRef().clear();
    return true;
}

void UserInfo::LoadFromLocal() {
    m_keptDamagedEntry.clear();
    m_protectEntry = false;
    engine::Prefs* prefs = engine::Prefs::Current();
    if (!prefs) engine::ReportProblem("The stored profile was not read: no stored preferences are open.");

    // 1. the entry's text (empty when there is none); an entry that holds a
    //    number is no profile either, and its number is the text kept aside
    std::string text = prefs ? prefs->GetString(EntryName(), "") : std::string();
    std::string why;
    const bool numberEntry = prefs && prefs->HasKey(EntryName()) && !prefs->HasString(EntryName());
    if (numberEntry) text = std::to_string(prefs->GetInt(EntryName(), 0));
    // 2. deciphered; a failure counts as no text
    const std::optional<std::string> json = numberEntry ? std::nullopt : AESCryptor::Decrypt(text, kSaveKey, &why);
    if (numberEntry) why = "it holds a number, not the enciphered profile text";
    // 3. parsed into the profile; a text that does not parse counts as no text
    bool read = false;
    if (json) {
        UserData loaded;
        if (UserData::FromJsonText(*json, loaded, &why)) {
            data = std::move(loaded);
            read = true;
        } else {
            why = "its profile JSON does not read (" + why + ")";
        }
    }
    // An entry that is there but unreadable would be replaced by the next save:
    // its text is kept aside first so that the player's profile is not lost.
    // When it cannot be kept, the entry is the only copy and is never overwritten.
    if (!read && !text.empty()) {
        std::string keepError;
        m_keptDamagedEntry = KeepDamagedText(prefs->DataDir(), text, keepError);
        const std::string where =
            "The stored profile (entry \"" + EntryName() + "\" of " + prefs->File().string() + ")";
        if (!m_keptDamagedEntry.empty()) {
            engine::ReportProblem(where + " could not be read: " + why + ". Its text was kept in " +
                                  m_keptDamagedEntry.string() +
                                  "; a new profile is used and will replace the entry at the next save.");
            prefs->TellPlayer(
                {engine::SaveProblem::Kind::DamagedKept, prefs->File().string(), m_keptDamagedEntry.string(), why});
        } else {
            m_protectEntry = true;
            engine::ReportProblem(where + " could not be read: " + why + ". Its text could not be kept (" + keepError +
                                  "), so the entry is left as it is and never overwritten; this run plays on a new "
                                  "profile that is not stored.");
            prefs->TellPlayer(
                {engine::SaveProblem::Kind::DamagedLeft, prefs->File().string(), "", why + "; " + keepError});
        }
    }
    // 4. a new profile when there is still none
    if (!data) data.emplace();
}

// --- diagnostics ----------------------------------------------------------------------------------

std::string UserInfo::GetLog() const {
    const UserData& d = Data();
    std::string log;
    auto line = [&log](const std::string& text) { log += text + "\n"; };
    line("#### UserInfo Log ####");
    line("# Level : " + std::to_string(d.Level));
    line("# Exp : " + std::to_string(d.CurExp) + "/" + std::to_string(MaxExp()));
    line("# CurEquipedProjectileID : " + d.CurEquipedProjID);
    line("# TutorialFlag : " + std::to_string(static_cast<int>(d.TutorialFlag)));
    line("# UserEventFlag : " + std::to_string(static_cast<int>(d.UserEventFlag)));
    line("# LastRewardedTime : " + d.LastRewardedTime.value_or(""));
    line("## Effect ##");
    line("# EF_SecondAttackPerc : " + FloatLogText(EF_SecondAttackPerc()));
    line("# EF_BonusAttackRatio : " + FloatLogText(EF_BonusAttackRatio()));
    line("# EF_LastLifePerc : " + FloatLogText(EF_LastLifePerc()));
    line("# EF_ProjectileSpeedUpRatio : " + FloatLogText(EF_ProjectileSpeedUpRatio()));
    line("# EF_GoldArmyTransformationRatio : " + FloatLogText(EF_GoldArmyTransformationRatio()));
    line("# EF_ComboTimeInc : " + FloatLogText(EF_ComboTimeInc()));
    line("# EF_BonusExp : " + std::to_string(EF_BonusExp()));
    line("## Exp Bosster Infos ##");
    for (const auto& booster : d.expBoosterInfos)
        line("# " + booster.utcStartDate + "~" + booster.utcEndDate + " >> " +
             FloatLogText(booster.incExpRatio * 100.0f) + "%");
    line("## Items ##");
    for (const auto& [id, item] : d.projectileItemInfos)
        line("# " + id + ", isLocked(" + (item.isLocked ? "True" : "False") + ")");
    line("## Challenge Infos ##");
    for (const auto& [id, challenge] : d.challengeInfos)
        line("# " + id + ", ClearedLv(" + std::to_string(challenge.clearedStageLevel) + ")");
    line("############");
    return log;
}

}  // namespace quorvane
