// Checks the designer data of a resource store: loads it the way the game
// does (DataManager, ResourceManager) and follows every cross-reference the
// game relies on. One line per problem, each naming the file and the field,
// and a summary of what was found.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class ResourceStore;
}

namespace quorvane {

class DataManager;
struct GameSettingsAsset;

class AssetChecker {
public:
    struct Report {
        std::vector<std::string> problems;
        std::vector<std::string> notes;  // what could not be checked; not problems
        nlohmann::ordered_json summary;  // the counts, "errors" last
    };

    // Checks everything in `store`. Needs the component types of the game registered.
    static Report Check(engine::ResourceStore& store);

    // Each class the class draw of `settings` can give has a boss-stage boss in
    // `data`: one problem per class that has none, naming the boss-stage
    // collection of `store` and, as `settingsWhere`, where the percentages
    // came from. Check runs it on the packaged record; the start-up runs it
    // again on the settings in force, overrides and all.
    static std::vector<std::string> CheckClassDraw(const engine::ResourceStore& store, const DataManager& data,
                                                   const GameSettingsAsset& settings, const std::string& settingsWhere);
};

}  // namespace quorvane
