/*
 * Converts item records to JSON and back, singly and as arrays. Reading fills a local value and
 * moves it to out only after the checks have passed, so a failed read leaves out untouched.
 * ListFromJson runs FromJson on the elements and puts the index in front of its message.
 */
#include "game/data/ItemInfo.h"

namespace quorvane {

nlohmann::json ItemInfo::ToJson() const { return {{"Id", Id}, {"IClass", static_cast<int>(IClass)}}; }

bool ItemInfo::FromJson(const nlohmann::json& j, ItemInfo& out, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = what;
        return false;
    };
    if (!j.is_object()) return fail("an item must be an object");
    ItemInfo item;
    // An absent member is no error and keeps its default, so {} reads as an empty Id with class
    // Normal.
    if (auto it = j.find("Id"); it != j.end()) {
        if (!it->is_string()) return fail("Id: expected a text");
        item.Id = it->get<std::string>();
    }
    if (auto it = j.find("IClass"); it != j.end()) {
        // A value written as 1.0 is refused too, since the library stores it as a float.
        if (!it->is_number_integer()) return fail("IClass: expected 0 (Normal), 1 (Rare) or 2 (Legend)");
        const int c = it->get<int>();
        if (c < 0 || c > 2) return fail("IClass: expected 0 (Normal), 1 (Rare) or 2 (Legend)");
        item.IClass = static_cast<EClass>(c);
    }
    out = std::move(item);
    return true;
}

nlohmann::json ItemInfo::ListToJson(const std::vector<ItemInfo>& items) {
    nlohmann::json arr = nlohmann::json::array();
    for (const auto& item : items) arr.push_back(item.ToJson());
    return arr;
}

bool ItemInfo::ListFromJson(const nlohmann::json& j, std::vector<ItemInfo>& out, std::string* error) {
    if (!j.is_array()) {
        if (error) *error = "a list of items must be an array";
        return false;
    }
    std::vector<ItemInfo> items;
    for (size_t i = 0; i < j.size(); ++i) {
        ItemInfo item;
        std::string e;
        // The first bad element ends the read: [{"Id": 5}] gives "[0] Id: expected a text".
        if (!FromJson(j[i], item, &e)) {
            if (error) *error = "[" + std::to_string(i) + "] " + e;
            return false;
        }
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

}  // namespace quorvane
