/*
 * Reads the game's data tables and asset catalogue from a resource store and turns whatever would
 * leave a stage, item, label or effect without what it needs into problem lines that name the
 * place and the key. A Checker serves one Run: it fills m_data and m_catalogue first, since the
 * checks look things up there, then runs the checks in turn, drops repeated lines and counts what
 * was loaded. The checks add to one shared report through Fail, and the next check runs whatever
 * the last one found. Component fields are judged through the component registry, so a default
 * that a template leaves out still counts. The class-draw check is also a static function of its
 * own, for callers that already hold loaded data and settings.
 */
#include "game/root/AssetChecker.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "engine/localization/Localization.h"
#include "engine/resources/ResourceStore.h"
#include "engine/resources/Sprite.h"
#include "engine/resources/SpriteSet.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/ui/RichText.h"
#include "game/ads/AdClip.h"
#include "game/core/GLOBAL.h"
#include "game/core/GameSettingManager.h"
#include "game/data/BossDataCollection.h"
#include "game/data/DataManager.h"
#include "game/data/LoadContext.h"
#include "game/data/PatternSequenceController.h"
#include "game/data/RecordLoader.h"
#include "game/data/ResourceManager.h"
#include "game/gameplay/Army_v2.h"

namespace quorvane {

namespace {

// Both the lookup in a component's fields and the text of the messages use this name, so it must
// match the field name the component gives in VisitFields; otherwise the check finds no such
// component.
constexpr const char* kMonsterKeyField = "monsterKey";
constexpr const char* kArmyKeyField = "armyKey";
// The most particles one emitter may hold (its array is made that long at once).
constexpr int kMaxParticles = 1000;

// Whatever is neither Rare nor Legend reads as "Normal", so a further EClass value needs a case of
// its own here, or the messages would name the wrong class.
const char* ClassName(EClass c) {
    switch (c) {
        case EClass::Rare: return "Rare";
        case EClass::Legend: return "Legend";
        default: return "Normal";
    }
}

// The designer fields of a component, as the component itself writes them (defaults included).
nlohmann::json DeclaredFields(const std::string& type) {
    // Starts as an empty object, so a type the registry cannot create simply declares no fields,
    // and the callers' contains() tests answer false.
    nlohmann::json out = nlohmann::json::object();
    if (auto c = engine::ComponentRegistry::Create(type)) {
        engine::Fields writer = engine::Fields::Writer(out);
        c->VisitFields(writer);
    }
    return out;
}

// Creates components of the registered types until one declares the field. This tells "this
// template lacks the field" apart from "no component has such a field at all", which
// CheckNormalLookMonsters treats differently.
bool AnyTypeDeclares(const char* field) {
    for (const auto& name : engine::ComponentRegistry::Names())
        if (DeclaredFields(name).contains(field)) return true;
    return false;
}

// Good for a single Run, which moves the report out at its end. The store is held by reference and
// must outlive the checker.
class Checker {
public:
    explicit Checker(engine::ResourceStore& store) : m_store(store) {}

    AssetChecker::Report Run() {
        // Load as the game does: the data tables, then the catalogue.
        m_data.Create(m_store, &m_report.problems);
        // Both loaders write into the report's own list, so what they could not read stands ahead
        // of the lines of the checks below.
        m_catalogue.Initialize(m_store, &m_report.problems);

        CheckBossLooks();
        CheckFixedTemplates();
        CheckNormalLookMonsters();
        CheckItems();
        CheckFloorStages();
        CheckClassDraw();
        CheckBossDataSequences();
        CheckChallenges();
        CheckAdClipSets();
        CheckArmyKeys();
        CheckJsonKinds();
        // Must run before the template trees: it marks a missing default sprite set as already
        // reported, so that labels relying on that set do not report it again under their own
        // place.
        CheckSpriteSets();
        CheckTemplateTrees();
        CheckTexts();

        // The same file can be reported by both loaders; one line is enough.
        std::vector<std::string> unique;
        // The set takes a copy of each line, so the line itself can still be moved into the
        // result. The order of first report is kept, and two lines count as one only when their
        // whole text is equal.
        std::set<std::string> seen;
        for (auto& p : m_report.problems)
            if (seen.insert(p).second) unique.push_back(p);
        m_report.problems = std::move(unique);

        // Comes after the duplicates are gone, because the summary's "errors" is the length of the
        // problem list at this moment.
        Summarise();
        return std::move(m_report);
    }

private:
    void Fail(std::string line) { m_report.problems.push_back(std::move(line)); }
    bool HasTemplate(const std::string& key) const {
        const engine::Template* t = nullptr;
        return m_catalogue.TryGetTemplate(key, t);
    }
    std::string FileOf(const std::string& name) const { return LoadContext::FileOf(m_store, name); }

    // Every boss look the tables name is a template of the catalogue, and every
    // boss-stage look can be drawn: the draw goes by the class of the item the
    // look unlocks in the boss table, so a look that unlocks none (or one the
    // item table lacks) is never drawn.
    void CheckBossLooks() {
        const std::string bossFile = FileOf(DataManager::kBossStageTemplateCollection);
        for (const auto& key : m_data.BossStageBossTemplateKeys()) {
            // Not tied to the boss-table test below: a look missing from both the catalogue and
            // the boss table gets one line for each.
            if (!HasTemplate(key))
                Fail(bossFile + ": datas: the boss look \"" + key + "\" is not a template of the catalogue");
            // The template key of a look is also its key in the boss table, and projectileID there
            // is the id of the item it unlocks. An empty id and an id the item table lacks end in
            // the same message.
            const BossInfo* boss = m_data.AllBossInfos().Find(key);
            if (!boss)
                Fail(
                    bossFile + ": datas: the boss look \"" + key +
                    "\" is not in the game's boss table, so it unlocks no item and the class draw of boss stages never "
                    "picks it (list it in another TemplateCollection)");
            else if (boss->projectileID.empty() || !m_data.ItemInfos().Find(boss->projectileID))
                Fail(bossFile + ": datas: the boss look \"" + key +
                     "\" unlocks no item in the game's boss table, so the class draw of boss stages never picks it "
                     "(list it in another TemplateCollection)");
        }
        const std::string normalFile = FileOf(DataManager::kNormalStageTemplateCollection);
        // The loop below says nothing about an empty list, so that case needs its own line.
        if (m_data.NormalStageBossTemplateKeys().empty())
            Fail(normalFile + ": datas: no normal-stage boss look (classic mode needs at least one)");
        for (const auto& key : m_data.NormalStageBossTemplateKeys())
            if (!HasTemplate(key))
                Fail(normalFile + ": datas: the boss look \"" + key + "\" is not a template of the catalogue");
    }

    // The templates the game's code asks for by name.
    void CheckFixedTemplates() {
        // This list is kept by hand: a key that the game's code newly asks for by name is covered
        // here only once it is added.
        static const char* const kKeys[] = {"boss_3_1", "Army",        "Army_Gold_1",         "SfxPlayer",
                                            "HpUI",     "Fx_Proj_Hit", "Fx_TakeGoldParticle", "Fx_TakeScoreParticle"};
        for (const char* key : kKeys)
            if (!HasTemplate(key))
                Fail(std::string("templates: \"") + key +
                     "\", which the game spawns by this key, is in no TemplateCollection");
    }

    // Each normal-stage look names, in a root component's monsterKey, the
    // monster template of boss stages.
    void CheckNormalLookMonsters() {
        // Asked once ahead of the loop, as it may create a component of each registered type. When
        // it is false, looks without the field give no problem lines, only the single note at the
        // end.
        const bool declared = AnyTypeDeclares(kMonsterKeyField);
        for (const auto& key : m_data.NormalStageBossTemplateKeys()) {
            const engine::Template* tmpl = nullptr;
            if (!m_catalogue.TryGetTemplate(key, tmpl)) continue;  // reported above
            bool found = false;
            const auto& components = tmpl->Root().components;
            for (size_t i = 0; i < components.size(); ++i) {
                const nlohmann::json fields = DeclaredFields(components[i].type);
                if (!fields.contains(kMonsterKeyField)) continue;
                found = true;
                // The template's own value wins over the component's default, as it would on the
                // created object. The contains() test has to come first, because operator[] on a
                // const JSON object is undefined for a missing key.
                const nlohmann::json& given = components[i].fields.contains(kMonsterKeyField)
                                                  ? components[i].fields[kMonsterKeyField]
                                                  : fields[kMonsterKeyField];
                // A value of another JSON type is treated like an empty name, so it is reported as
                // naming no monster template instead of making get() throw.
                const std::string monster = given.is_string() ? given.get<std::string>() : std::string();
                const std::string where = tmpl->Source() + ": " + tmpl->Root().name + ".components[" +
                                          std::to_string(i) + "] " + components[i].type + "." + kMonsterKeyField;
                if (monster.empty()) Fail(where + ": the normal-stage look \"" + key + "\" names no monster template");
                else if (!HasTemplate(monster))
                    Fail(where + ": the monster template \"" + monster + "\" of the look \"" + key +
                         "\" is not in the catalogue");
            }
            // Only a fault of the template when some component type does have the field; otherwise
            // no template could satisfy the check.
            if (!found && declared)
                Fail(tmpl->Source() + ": " + tmpl->Root().name + ".components: the normal-stage look \"" + key +
                     "\" has no component with a " + kMonsterKeyField);
        }
        // A note and not a problem: it says that this check had nothing to go by, and it does not
        // count among the summary's errors.
        if (!declared && !m_data.NormalStageBossTemplateKeys().empty())
            m_report.notes.push_back(std::string("no component type has a ") + kMonsterKeyField +
                                     " field yet, so the monsters of the normal-stage looks are not checked");
    }

    // Every item id names a projectile template and a sprite.
    void CheckItems() {
        for (const auto& [id, item] : m_data.ItemInfos()) {
            if (!HasTemplate(id))
                Fail("item table: " + id + ": no projectile template \"" + id + "\" in any TemplateCollection");
            // Looked up apart from the template, so an id that is missing from both collections
            // gets two lines.
            const engine::Sprite* sprite = nullptr;
            if (!m_catalogue.TryGetSprite(id, sprite))
                Fail("item table: " + id + ": no sprite \"" + id + "\" in any SpriteCollection");
        }
    }

    // Boss data at the floor stage of each type, so that every stage finds some.
    void CheckFloorStages() {
        const std::string file = FileOf(DataManager::kBossDataCollection);
        // Each type is paired with the stage number its fallback ends at and with its own map,
        // since an entry for one type does not help another.
        struct Floor {
            int stage;
            const char* type;
            const DataManager::StageKeys& map;
        } floors[] = {
            {1, "normal", m_data.NormalStageBossDataKeysByStage()},
            {3, "bonus", m_data.BonusStageBossBossDataKeysByStage()},
            {6, "boss", m_data.BossStageBossBossDataKeysByStage()},
        };
        // It is not enough that a map has entries. With bonus data at stages 8 and 13 but none at
        // 3, count(3) is 0 and the bonus type is reported, because the stages that fall back to 3
        // would find nothing.
        for (const auto& f : floors)
            if (!f.map.count(f.stage))
                Fail(file + ": datas: no entry with stage " + std::to_string(f.stage) + " (the first " + f.type +
                     " stage; every later " + f.type + " stage falls back to it)");
    }

    // Each class the class draw can give has a boss-stage boss to draw.
    void CheckClassDraw() {
        // The settings record is read as the game reads it, so what stops the game stops the check.
        std::string error;
        GameSettingsAsset settings;
        // Without settings there are no chances to judge the classes by, so the load error is the
        // only line this check gives.
        if (!GameSettingsAsset::Load(m_store, settings, &error)) {
            Fail(error);
            return;
        }
        // The qualified name is needed: inside this class the plain name finds the member without
        // parameters, which hides the static function.
        for (const std::string& problem :
             AssetChecker::CheckClassDraw(m_store, m_data, settings, FileOf("GameSettings")))
            Fail(problem);
    }

    // The sequence of a boss must hold a pattern, while a monster's may be empty; mayBeEmpty
    // carries that difference. The length rules are the same for both, and an empty sequence
    // returns early so that it is not also reported for lacking a positive length.
    void CheckSequence(const PatternSequenceDefinition& seq, const std::string& where, bool mayBeEmpty) {
        if (seq.sequence.empty()) {
            if (!mayBeEmpty) Fail(where + ": a pattern sequence needs at least one pattern");
            return;
        }
        // A length of 0 is allowed beside a longer pattern: 0, 0, 2.5 passes, while 0, 0 fails as
        // a whole. Lengths -1 and 2 give one line, for index 0; a lone -1 gives two, one for the
        // pattern and one for the sequence.
        bool positive = false;
        for (size_t i = 0; i < seq.sequence.size(); ++i) {
            const float length = seq.sequence[i].totalLength();
            if (length < 0)
                Fail(where + ".sequence[" + std::to_string(i) + "]: a pattern of negative length (" +
                     std::to_string(length) + " s)");
            positive = positive || length > 0;
        }
        if (!positive) Fail(where + ": no pattern of the sequence has a length above 0");
    }

    // Holds for the definition of any stage type. What a Boss stage needs on top of it is in
    // CheckBossStageMonster, which the callers add when the type fits.
    void CheckDefinition(const BossDefinition& def, const std::string& where) {
        CheckSequence(def.patternSequenceData, where + ".patternSequenceData", false);
        for (size_t i = 0; i < def.monsterDatas.size(); ++i)
            CheckSequence(def.monsterDatas[i].patternSequenceData,
                          where + ".monsterDatas[" + std::to_string(i) + "].patternSequenceData", true);
    }

    // A boss stage brings the monster of its definition's first entry; without
    // one (or with one of no hit points) the monster could never be beaten.
    void CheckBossStageMonster(const BossDefinition& def, const std::string& where) {
        // The empty test guards the index in the branch after it, as [0] on an empty vector is
        // undefined. Later entries are not held to the hit-point rule.
        if (def.monsterDatas.empty()) Fail(where + ".monsterDatas: a Boss stage needs a monster entry");
        else if (def.monsterDatas[0].hp <= 0)
            Fail(where + ".monsterDatas[0].hp: the monster of a Boss stage needs hit points above 0");
    }

    void CheckBossDataSequences() {
        BossDataCollection collection;
        std::vector<std::string> ignored;  // the data tables have reported these already
        // A store without this collection ends the check here without a line of its own.
        if (!m_store.Find(DataManager::kBossDataCollection, ".json")) return;
        // The collection is read a second time because the messages need the position of each
        // entry, and both the regular and the boss-stage rules are applied entry by entry.
        BossDataCollection::Load(m_store, DataManager::kBossDataCollection, collection, ignored);
        for (size_t i = 0; i < collection.datas.size(); ++i) {
            const std::string where = collection.File() + ": datas[" + std::to_string(i) + "].res";
            CheckDefinition(collection.datas[i].res, where);
            // The type is worked out from the stage number here, whereas a challenge stage states
            // its own stageType.
            if (DataManager::StageTypeOf(collection.datas[i].stage) == EStageType::Boss)
                CheckBossStageMonster(collection.datas[i].res, where);
        }
    }

    void CheckChallenges() {
        std::vector<std::string> ignored;
        // Goes by asset name and not through the loaded challenge table, so that each line can
        // name the file the challenge is in.
        for (const std::string& name : m_store.ListKind("ChallengeDefinition", "", &ignored)) {
            ChallengeDefinition ch;
            if (!RecordLoader::LoadChallengeDefinition(m_store, name, ch, ignored)) continue;
            const std::string file = FileOf(name);
            // Every stage-level calculation of a challenge counts five stages a set, the boss last.
            if (ch.stageSetDatas.empty()) Fail(file + ": stageSetDatas: a challenge needs at least one stage set");
            for (size_t s = 0; s < ch.stageSetDatas.size(); ++s) {
                const auto& stages = ch.stageSetDatas[s].stageDatas;
                const std::string setWhere = file + ": stageSetDatas[" + std::to_string(s) + "].stageDatas";
                // The last stage is looked at only when the count is right, so back() is never
                // called on an empty list. With five stages a set, four give the count message
                // alone; five with a last stage of another type are reported at index [4].
                if (stages.size() != static_cast<size_t>(GLOBAL::ChallengeNomberOfStagesPerSet))
                    Fail(setWhere + ": a stage set holds exactly " +
                         std::to_string(GLOBAL::ChallengeNomberOfStagesPerSet) + " stages, not " +
                         std::to_string(stages.size()));
                else if (stages.back().stageType != EStageType::Boss)
                    Fail(setWhere + "[" + std::to_string(stages.size() - 1) +
                         "].stageType: the last stage of a set must be a Boss stage");
                // Runs even when the number of stages is wrong, so the mistakes inside the stages
                // show up in the same run.
                for (size_t i = 0; i < stages.size(); ++i) {
                    const ChallengeStageData& st = stages[i];
                    const std::string where =
                        file + ": stageSetDatas[" + std::to_string(s) + "].stageDatas[" + std::to_string(i) + "]";
                    if (st.bossTemplateKey.empty()) Fail(where + ".bossTemplateKey: a stage needs a boss template");
                    else if (!HasTemplate(st.bossTemplateKey))
                        Fail(where + ".bossTemplateKey: the template \"" + st.bossTemplateKey +
                             "\" is not in the catalogue");
                    if (st.stageType == EStageType::Boss) {
                        if (st.monsterTemplateKey.empty())
                            Fail(where + ".monsterTemplateKey: a Boss stage needs a monster template");
                        CheckBossStageMonster(st.bossData, where + ".bossData");
                    }
                    // Applies to any stage type: a stage that is no Boss stage may leave the key
                    // empty, but a key it does give must exist. An empty key on a Boss stage was
                    // reported just above and is left out here.
                    if (!st.monsterTemplateKey.empty() && !HasTemplate(st.monsterTemplateKey))
                        Fail(where + ".monsterTemplateKey: the template \"" + st.monsterTemplateKey +
                             "\" is not in the catalogue");
                    CheckDefinition(st.bossData, where + ".bossData");
                }
            }
        }
    }

    // The house-ad network's clip sets read as the network reads them.
    void CheckAdClipSets() {
        std::vector<std::string> errors;
        for (const std::string& name : m_store.ListKind("AdClipSet", "", &errors)) {
            std::string error;
            // The loaded set is thrown away; only whether the loader gives one matters, and its
            // own error text becomes the line.
            if (!LoadAdClipSet(m_store, name, &error)) Fail(error);
        }
    }

    // Every boss and monster names, in its armyKey, the template of the armies
    // it grows: one whose root is an army (not a boss, not nothing), as the
    // army creation needs; otherwise the unit would stand without armies.
    void CheckArmyKeys() {
        // Goes through all catalogue keys instead of the boss tables: a template counts as a unit
        // that grows armies as soon as a root component declares armyKey, so new units are covered
        // without a list.
        for (const std::string& key : m_catalogue.GetTemplateKeyCollection()) {
            const engine::Template* tmpl = nullptr;
            if (!m_catalogue.TryGetTemplate(key, tmpl)) continue;
            const auto& components = tmpl->Root().components;
            for (size_t i = 0; i < components.size(); ++i) {
                const nlohmann::json fields = DeclaredFields(components[i].type);
                if (!fields.contains(kArmyKeyField)) continue;
                // The same choice as for monsterKey: the template's value, else the component's
                // default.
                const nlohmann::json& given = components[i].fields.contains(kArmyKeyField)
                                                  ? components[i].fields[kArmyKeyField]
                                                  : fields[kArmyKeyField];
                const std::string army = given.is_string() ? given.get<std::string>() : std::string();
                const std::string where = tmpl->Source() + ": " + tmpl->Root().name + ".components[" +
                                          std::to_string(i) + "] " + components[i].type + "." + kArmyKeyField;
                // The tests below form one chain, so a key gives one line at most: no name, then
                // no such template, and only for an existing template the typed lookup, which
                // fails when the root has no Army_v2.
                const Army_v2* armyComponent = nullptr;
                if (army.empty()) Fail(where + ": \"" + key + "\" names no army template");
                else if (!HasTemplate(army))
                    Fail(where + ": the army template \"" + army + "\" of \"" + key + "\" is not in the catalogue");
                else if (!m_catalogue.TryGetTemplate<Army_v2>(army, armyComponent))
                    Fail(where + ": the template \"" + army + "\" of \"" + key +
                         "\" is no army (its root has no Army_v2)");
            }
        }
    }

    // Every JSON asset says what it is: one without a "kind" is read by no
    // loader, so it would be missing from the game without a word.
    void CheckJsonKinds() {
        // CheckSpriteSets and CheckTemplateTrees throw away their own lists of unreadable files
        // because this loop reports them. If it were narrowed, those files would need reporting
        // there.
        for (const engine::AssetFile* f : m_store.ListUnder("", ".json")) {
            std::string error;
            const nlohmann::json* doc = m_store.LoadJson(f->name, &error);
            // A file that does not parse gets the parse error only. The tests after it rely on
            // their order: contains() before operator[], which is undefined on a const object
            // without the key.
            if (!doc) Fail(error);
            else if (!doc->is_object() || !doc->contains("kind") || !(*doc)["kind"].is_string())
                Fail("assets/" + f->RelativePath() +
                     ": kind: a JSON asset names what it is (\"Template\", \"LocalizationTable\", "
                     "\"ChallengeDefinition\" ...); without a \"kind\" nothing of the game reads it");
        }
    }

    // Accepts a catalogue key or else the name of a sprite asset, the same rule CheckNode applies
    // to a SpriteRenderer. The null argument is there because only the yes or no is wanted, not an
    // error text.
    bool HasSprite(const std::string& key) {
        const engine::Sprite* sprite = nullptr;
        return m_catalogue.TryGetSprite(key, sprite) || engine::Sprite::Load(m_store, key, nullptr);
    }

    // A sprite set by name, loaded once; nullptr (reported once) when it cannot be.
    const engine::SpriteSet* SpriteSetNamed(const std::string& name, const std::string& where) {
        // The cache keeps failures too. If two labels name a missing set, the first call reports
        // it with that label's place and stores a null; the second finds the entry and returns
        // nullptr silently. Entries are not removed during the run, so a returned pointer stays
        // valid while the checker lives.
        auto it = m_spriteSets.find(name);
        if (it == m_spriteSets.end()) {
            std::string error;
            std::shared_ptr<const engine::SpriteSet> set = engine::SpriteSet::Load(m_store, name, &error);
            if (!set) Fail(where + ": " + error);
            it = m_spriteSets.emplace(name, set).first;
        }
        return it->second.get();
    }

    // Every sprite set lists sprites the catalogue has; the default one, used by
    // every label that names none, is there.
    void CheckSpriteSets() {
        std::vector<std::string> errors;  // unreadable files are reported by CheckJsonKinds
        std::vector<std::string> names = m_store.ListKind("SpriteSet", "", &errors);
        if (std::find(names.begin(), names.end(), engine::SpriteSet::kDefault) == names.end()) {
            Fail(std::string("assets/") + engine::SpriteSet::kDefault +
                 ".json: no such SpriteSet; labels that name no sprite set show their <sprite=N> from it");
            m_spriteSets.emplace(engine::SpriteSet::kDefault, nullptr);  // reported once
        }
        for (const std::string& name : names) {
            // No label asked for the set here, so the message carries a general place. A set that
            // loads stays cached for the labels checked later.
            const engine::SpriteSet* set = SpriteSetNamed(name, "sprite sets");
            if (!set) continue;
            for (size_t i = 0; i < set->sprites.size(); ++i)
                if (!HasSprite(set->sprites[i]))
                    Fail(FileOf(name) + ": sprites[" + std::to_string(i) + "]: no sprite \"" + set->sprites[i] +
                         "\" in any SpriteCollection (nor a sprite asset of that name)");
        }
    }

    // A label's inline sprites by index are in its text's sprite set.
    void CheckLabel(const std::string& where, const nlohmann::json& c) {
        const std::string labelSet =
            c.contains("spriteSet") && c["spriteSet"].is_string() ? c["spriteSet"].get<std::string>() : "";
        // Called for its report alone, so a label naming a set that cannot be loaded is reported
        // even when its text shows no inline sprite.
        if (!labelSet.empty()) SpriteSetNamed(labelSet, where + ".spriteSet");
        if (!c.contains("text") || !c["text"].is_string()) return;
        for (const engine::RichLine& line : engine::ParseRichText(c["text"].get<std::string>()))
            for (const engine::RichRun& run : line.runs) {
                // Sprites given by name are not looked up in a set by number, and a negative index
                // is no number to test. Skipping negatives here also keeps the cast below from
                // turning them into huge values.
                if (!run.spriteName.empty() || run.spriteIndex < 0) continue;
                const std::string name = engine::SpriteSet::NameFor(run.spriteSet, labelSet);
                const engine::SpriteSet* set = SpriteSetNamed(name, where + ".text");
                // Indexes count from 0: with a set of 4 sprites, <sprite=3> passes and <sprite=4>
                // is reported. A null set has had its line already, so it is passed over.
                if (set && static_cast<size_t>(run.spriteIndex) >= set->sprites.size())
                    Fail(where + ".text: <sprite=" + std::to_string(run.spriteIndex) + "> is beyond the sprite set \"" +
                         name + "\", which has " + std::to_string(set->sprites.size()) + " sprite(s)");
            }
    }

    // What the object trees of every template hold, checked as the game uses it.
    void CheckTemplateTrees() {
        std::vector<std::string> errors;  // unreadable files are reported by CheckJsonKinds
        // Takes the templates from the store and not from the catalogue's keys, so one that no
        // collection lists is checked as well.
        for (const std::string& name : m_store.ListKind("Template", "", &errors)) {
            const nlohmann::json* doc = m_store.LoadJson(name);
            if (!doc || !doc->contains("root") || !(*doc)["root"].is_object())
                continue;  // the template's own parse reports it
            // Kept as a reference into the loaded document, and so are the nodes below it:
            // CheckEmitter tells nodes apart by address, so copying a node on the way down would
            // make it miss an emitter that names itself.
            const nlohmann::json& root = (*doc)["root"];
            CheckNode(FileOf(name), root, root, root.value("name", std::string()));
        }
    }

    // The node a reference path names, as the copy's wiring finds it: "" and "."
    // the root, else child names from the root, the first of a name.
    static const nlohmann::json* NodeAt(const nlohmann::json& root, std::string_view path) {
        // The root's own name is not part of a path. "Fx/Spark" is split at 2 into "Fx" and
        // "Spark": the first round finds the root's child Fx, the second its child Spark, and the
        // then empty path ends the loop.
        if (path.empty() || path == ".") return &root;
        const nlohmann::json* node = &root;
        while (!path.empty()) {
            const size_t slash = path.find('/');
            const std::string_view head = path.substr(0, slash);
            const nlohmann::json* next = nullptr;
            if (node->contains("children") && (*node)["children"].is_array())
                for (const auto& child : (*node)["children"])
                    if (child.is_object() && child.value("name", std::string()) == head) {
                        next = &child;
                        break;
                    }
            // One step that is not found ends the search. The null result equals no node's
            // address, so CheckEmitter does not take it for a self-reference.
            if (!next) return nullptr;
            node = next;
            // A slash at the very end is harmless: substr may start at the string's length and
            // then gives an empty path, so "Fx/" names the same node as "Fx".
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return node;
    }

    // Walks the tree depth first. The root is passed down unchanged because reference paths start
    // there and not at the current node, while path grows by one child name a level and serves the
    // messages only.
    void CheckNode(const std::string& file, const nlohmann::json& root, const nlohmann::json& node,
                   const std::string& path) {
        if (node.contains("components") && node["components"].is_array()) {
            const nlohmann::json& components = node["components"];
            for (size_t i = 0; i < components.size(); ++i) {
                const nlohmann::json& c = components[i];
                // value() throws on anything that is not an object, so other entries have to be
                // skipped before the type is read.
                if (!c.is_object()) continue;
                const std::string type = c.value("type", std::string());
                const std::string where = file + ": " + path + " " + type;
                if (type == "SpriteRenderer" && c.contains("sprite") && c["sprite"].is_string()) {
                    // Drawn by the catalogue's key, else by the name of a sprite asset.
                    const std::string key = c["sprite"].get<std::string>();
                    const engine::Sprite* sprite = nullptr;
                    // An empty key names no sprite and passes; otherwise the rule is that of
                    // HasSprite.
                    if (!key.empty() && !m_catalogue.TryGetSprite(key, sprite) &&
                        !engine::Sprite::Load(m_store, key, nullptr))
                        Fail(where + ".sprite: no sprite \"" + key +
                             "\" in any SpriteCollection (nor a sprite asset of that name)");
                }
                if (type == "ParticleSystem") CheckEmitter(where, c, root, node);
                if (type == "Label") CheckLabel(where, c);
            }
        }
        if (node.contains("children") && node["children"].is_array())
            for (const auto& child : node["children"])
                if (child.is_object()) CheckNode(file, root, child, path + "/" + child.value("name", std::string()));
    }

    void CheckEmitter(const std::string& where, const nlohmann::json& c, const nlohmann::json& root,
                      const nlohmann::json& node) {
        // Compared as a double, so a fraction or a number too large for an int is judged
        // correctly: 1000 passes, 1001 is reported. An emitter that does not give the value
        // passes.
        if (c.contains("main") && c["main"].is_object() && c["main"].contains("maxParticles") &&
            c["main"]["maxParticles"].is_number() && c["main"]["maxParticles"].get<double>() > kMaxParticles)
            Fail(where + ".main.maxParticles: at most " + std::to_string(kMaxParticles) +
                 " particles an emitter, not " + c["main"]["maxParticles"].dump());
        if (!c.contains("subEmittersDeath") || !c["subEmittersDeath"].is_array()) return;
        const nlohmann::json& subs = c["subEmittersDeath"];
        // Compares addresses because names can repeat. An emitter on the root is caught by "" or
        // "."; a child "Spark" is caught by "Spark". Of two siblings both called "Spark", the path
        // finds the first, so only that one would be naming itself.
        for (size_t s = 0; s < subs.size(); ++s)
            if (subs[s].is_string() && NodeAt(root, subs[s].get<std::string>()) == &node)
                Fail(where + ".subEmittersDeath[" + std::to_string(s) + "]: \"" + subs[s].get<std::string>() +
                     "\" is the emitter itself: each particle that dies would emit into the emitter it died in");
    }

    // The texts as the game loads them: every term a text.
    void CheckTexts() {
        engine::Localization texts;
        // The returned list lives until the loop ends, so its lines can be moved out instead of
        // copied.
        for (std::string& problem : texts.Load(m_store, "en")) Fail(std::move(problem));
    }

    void Summarise() {
        // An ordered object keeps the keys in the order they are added, where the plain JSON type
        // would sort them, so the order of the statements below is the order of the summary.
        nlohmann::ordered_json sets = nlohmann::ordered_json::object();
        for (const auto& [id, ch] : m_data.challengeDatas()) sets[id] = ch.stageSetDatas.size();
        // The catalogue's maps are held through pointers that can be null; such a map counts as 0
        // instead of being dereferenced.
        auto count = [](const auto& map) { return map ? map->Count() : size_t{0}; };
        nlohmann::ordered_json s = nlohmann::ordered_json::object();
        s["items"] = m_data.ItemInfos().Count();
        s["bosses"] = m_data.AllBossInfos().Count();
        s["bossStageTemplates"] = m_data.BossStageBossTemplateKeys().size();
        s["normalStageTemplates"] = m_data.NormalStageBossTemplateKeys().size();
        s["bossDataEntries"] = m_data.BossDatas().Count();
        s["challenges"] = m_data.challengeDatas().Count();
        s["challengeSets"] = sets;
        s["templates"] = count(m_catalogue.templates);
        s["sprites"] = count(m_catalogue.sprites);
        s["audioClips"] = count(m_catalogue.audioClips);
        s["materials"] = count(m_catalogue.materials);
        s["errors"] = m_report.problems.size();
        m_report.summary = std::move(s);
    }

    engine::ResourceStore& m_store;
    DataManager m_data;
    ResourceManager m_catalogue;
    std::map<std::string, std::shared_ptr<const engine::SpriteSet>> m_spriteSets;
    // The loaders, the checks and Summarise all write here, and Run hands it to the caller by
    // moving it out.
    AssetChecker::Report m_report;
};

}  // namespace

// A new Checker for each call, so neither cached sprite sets nor problems carry over from an
// earlier check.
AssetChecker::Report AssetChecker::Check(engine::ResourceStore& store) { return Checker(store).Run(); }

// Returns its lines instead of adding them to a report, and loads nothing itself. settingsWhere is
// used only as text, to tell the reader where the chance behind a missing class is set.
std::vector<std::string> AssetChecker::CheckClassDraw(const engine::ResourceStore& store, const DataManager& data,
                                                      const GameSettingsAsset& settings,
                                                      const std::string& settingsWhere) {
    // Normal takes what the other two chances leave of 100. With legend 5 and rare 20 the sum is
    // 25, so all three classes need a boss; with 30 and 70 the sum is 100, Normal cannot come up,
    // and its lack is no problem.
    struct Draw {
        EClass c;
        bool possible;
        const char* field;
    } draws[] = {
        {EClass::Legend, settings.legendPerc100 > 0, "legendPerc100"},
        {EClass::Rare, settings.rarePerc100 > 0, "rarePerc100"},
        {EClass::Normal, settings.legendPerc100 + settings.rarePerc100 < 100, "legendPerc100 + rarePerc100"},
    };
    std::vector<std::string> problems;
    const std::string bossFile = LoadContext::FileOf(store, DataManager::kBossStageTemplateCollection);
    for (const auto& d : draws) {
        // A class that cannot be drawn may lack bosses, so a chance set to 0 also lifts the demand
        // for that class.
        if (!d.possible) continue;
        // A class with no entry in the map and one with an empty list are the same here: the draw
        // would have nothing to pick from.
        auto it = data.AllStageBossTemplateKeyByClass().find(d.c);
        if (it == data.AllStageBossTemplateKeyByClass().end() || it->second.empty())
            problems.push_back(bossFile + ": datas: no boss of class " + ClassName(d.c) +
                               ", which the class draw can give (" + settingsWhere + ": " + d.field + ")");
    }
    return problems;
}

}  // namespace quorvane
