#include "game/data/DataReader.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

DataReader::DataReader(const LoadContext& context, const nlohmann::json& object, std::string path)
    : m_context(context), m_object(object.is_object() ? &object : nullptr), m_path(std::move(path)) {
    if (!m_object) m_context.Fail(m_path, "expected an object");
    m_taken.push_back("kind");
}

std::string DataReader::Field(const std::string& name) const { return m_path.empty() ? name : m_path + "." + name; }

const nlohmann::json* DataReader::Take(const char* name) {
    if (!m_object) return nullptr;
    auto it = m_object->find(name);
    if (it == m_object->end()) return nullptr;
    m_taken.push_back(name);
    return &*it;
}

void DataReader::Read(const char* name, int& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_number_integer()) v = j->get<int>();
    else if (j->is_number_float() && std::floor(j->get<double>()) == j->get<double>()) v = static_cast<int>(j->get<double>());
    else Fail(name, "expected a whole number");
}

void DataReader::Read(const char* name, float& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_number() && std::isfinite(j->get<double>())) v = j->get<float>();
    else Fail(name, "expected a number");
}

void DataReader::Read(const char* name, bool& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_boolean()) v = j->get<bool>();
    else Fail(name, "expected true or false");
}

void DataReader::Read(const char* name, std::string& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_string()) v = j->get<std::string>();
    else Fail(name, "expected a text");
}

void DataReader::Read(const char* name, std::vector<float>& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) {
        Fail(name, "expected a list of numbers");
        return;
    }
    std::vector<float> out;
    for (size_t i = 0; i < j->size(); ++i) {
        if (!(*j)[i].is_number()) {
            m_context.Fail(Field(name) + "[" + std::to_string(i) + "]", "expected a number");
            return;
        }
        out.push_back((*j)[i].get<float>());
    }
    v = std::move(out);
}

void DataReader::Read(const char* name, EStageType& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_number_integer()) {
        const int n = j->get<int>();
        if (n >= 0 && n <= 2) {
            v = static_cast<EStageType>(n);
            return;
        }
    } else if (j->is_string()) {
        const std::string s = j->get<std::string>();
        if (s == "Normal") { v = EStageType::Normal; return; }
        if (s == "Bonus") { v = EStageType::Bonus; return; }
        if (s == "Boss") { v = EStageType::Boss; return; }
    }
    Fail(name, "expected a stage type: 0 (Normal), 1 (Bonus) or 2 (Boss)");
}

void DataReader::Finish() {
    if (!m_object) return;
    for (auto it = m_object->begin(); it != m_object->end(); ++it)
        if (std::find(m_taken.begin(), m_taken.end(), it.key()) == m_taken.end()) Fail(it.key(), "no such field");
}

}  // namespace quorvane
