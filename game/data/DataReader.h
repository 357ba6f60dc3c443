// Reads the members of one JSON object of a designer record, by field name,
// with one problem line (file and field) for a member of the wrong type and
// for a member that no field takes. Missing members keep their defaults.
//
//   DataReader r(context, json, "datas[2].res");
//   r.Read("hp", def.hp);
//   r.Read("armySpawnAngles", def.armySpawnAngles);
//   r.Finish();
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/GameTypes.h"
#include "game/data/LoadContext.h"

namespace quorvane {

class DataReader {
public:
    // `path` is the object's place in the file ("" for the document itself).
    DataReader(const LoadContext& context, const nlohmann::json& object, std::string path);

    // False (with a problem line) when the value is not an object; the reads then do nothing.
    bool IsObject() const { return m_object != nullptr; }
    const LoadContext& context() const { return m_context; }
    // path + "." + name (or name at the top).
    std::string Field(const std::string& name) const;
    void Fail(const std::string& name, const std::string& what) const { m_context.Fail(Field(name), what); }

    // A whole number the field can hold (32 bits), and with low/high the range
    // the game can use; a problem line naming the range otherwise.
    void Read(const char* name, int& v);
    void Read(const char* name, int& v, int low, int high);
    // A finite number a float can hold.
    void Read(const char* name, float& v);
    void Read(const char* name, bool& v);
    void Read(const char* name, std::string& v);
    void Read(const char* name, std::vector<float>& v);
    // A stage type as its number (0, 1, 2) or its name ("Normal", "Bonus", "Boss").
    void Read(const char* name, EStageType& v);

    // The raw member, marked as taken; nullptr when absent.
    const nlohmann::json* Take(const char* name);
    // Calls fn(item, itemPath) for each item of a list member; a problem line when it is not a list.
    template <class Fn>
    void Each(const char* name, Fn&& fn) {
        const nlohmann::json* list = Take(name);
        if (!list) return;
        if (!list->is_array()) {
            Fail(name, "expected a list");
            return;
        }
        for (size_t i = 0; i < list->size(); ++i) fn((*list)[i], Field(name) + "[" + std::to_string(i) + "]");
    }
    // Reports every member that no read took ("kind" is always taken).
    void Finish();

private:
    const LoadContext& m_context;
    const nlohmann::json* m_object;
    std::string m_path;
    std::vector<std::string> m_taken;
};

}  // namespace quorvane
