/*
 * Turns the members of one JSON object into typed fields and notes every member name that was
 * asked for. Each Read fetches its value through Take, checks type and range, and writes the
 * caller's variable only when the value passes; otherwise one problem line is added and the
 * default stays. Finish compares the object's members with the noted names, so it must come after
 * the last Read, Take or Each. The reader holds a pointer to the object and a reference to the
 * context, so both must outlive it.
 */
#include "game/data/DataReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvane {

DataReader::DataReader(const LoadContext& context, const nlohmann::json& object, std::string path)
    : m_context(context), m_object(object.is_object() ? &object : nullptr), m_path(std::move(path)) {
    if (!m_object) m_context.Fail(m_path, "expected an object");
    m_taken.push_back("kind");
}

std::string DataReader::Field(const std::string& name) const { return m_path.empty() ? name : m_path + "." + name; }

const nlohmann::json* DataReader::Take(const char* name) {
    if (!m_object) return nullptr;
    // A member set to null still counts as present: it is noted and returned, so "hp": null gives
    // a wrong-type line, not the default in silence.
    auto it = m_object->find(name);
    if (it == m_object->end()) return nullptr;
    m_taken.push_back(name);
    return &*it;
}

namespace {

// A whole number as a double (exact for every 32-bit value), or none.
bool WholeNumber(const nlohmann::json& j, double& out) {
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        // Above 2^53 a double can no longer hold every whole number, so 1e300 stands in, which
        // lies outside any int range and is refused by the caller.
        out = u > (uint64_t{1} << 53) ? 1e300 : static_cast<double>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const int64_t i = j.get<int64_t>();
        out = i < -(int64_t{1} << 53) ? -1e300 : static_cast<double>(i);
        return true;
    }
    // A float without a fraction passes: 3.0 is read as 3, while 2.5 is refused.
    if (j.is_number_float() && std::isfinite(j.get<double>()) && std::floor(j.get<double>()) == j.get<double>()) {
        out = j.get<double>();
        return true;
    }
    return false;
}

// A finite number a float can hold (1e39 would become an infinity).
bool SingleNumber(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // The limit is halfway between the largest float and 2^128. A value just below it rounds down
    // to the largest float; the limit itself would round up to infinity, hence >=.
    if (!std::isfinite(d) || std::fabs(d) >= 0x1.ffffffp+127 /* rounds to infinity as a float */) return false;
    out = static_cast<float>(d);
    return true;
}

constexpr const char* kSingleNumber = "expected a finite number within single precision (at most 3.4e38 either way)";

}  // namespace

void DataReader::Read(const char* name, int& v) {
    Read(name, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void DataReader::Read(const char* name, int& v, int low, int high) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    double d = 0;
    if (!WholeNumber(*j, d)) {
        Fail(name, "expected a whole number");
        return;
    }
    // The range is tested on the double, because casting one that does not fit an int is
    // undefined.
    if (d < low || d > high) {
        const bool whole = low == std::numeric_limits<int>::min() && high == std::numeric_limits<int>::max();
        Fail(name, whole ? "expected a whole number from -2147483648 to 2147483647, not " + j->dump()
                   : high == std::numeric_limits<int>::max()
                       ? "expected a whole number of " + std::to_string(low) + " or more, not " + j->dump()
                       : "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                             ", not " + j->dump());
        return;
    }
    v = static_cast<int>(d);
}

void DataReader::Read(const char* name, float& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (!SingleNumber(*j, v)) Fail(name, kSingleNumber);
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
    // Collected aside, so a bad item leaves v whole instead of half filled. An empty list is valid
    // and empties v.
    std::vector<float> out;
    for (size_t i = 0; i < j->size(); ++i) {
        float value = 0;
        if (!SingleNumber((*j)[i], value)) {
            m_context.Fail(Field(name) + "[" + std::to_string(i) + "]", kSingleNumber);
            return;
        }
        out.push_back(value);
    }
    v = std::move(out);
}

void DataReader::Read(const char* name, EStageType& v) {
    const nlohmann::json* j = Take(name);
    if (!j) return;
    if (j->is_number_integer()) {
        // An unsigned number above 2 becomes 3, which the next test refuses, so a huge one is not
        // converted to signed. A float such as 1.0 is no integer here and ends at the failure
        // line.
        const int64_t n = j->is_number_unsigned() && j->get<uint64_t>() > 2 ? 3 : j->get<int64_t>();
        if (n >= 0 && n <= 2) {
            v = static_cast<EStageType>(n);
            return;
        }
    } else if (j->is_string()) {
        const std::string s = j->get<std::string>();
        if (s == "Normal") {
            v = EStageType::Normal;
            return;
        }
        if (s == "Bonus") {
            v = EStageType::Bonus;
            return;
        }
        if (s == "Boss") {
            v = EStageType::Boss;
            return;
        }
    }
    Fail(name, "expected a stage type: 0 (Normal), 1 (Bonus) or 2 (Boss)");
}

void DataReader::Finish() {
    // The constructor has already reported a value that is not an object.
    if (!m_object) return;
    for (auto it = m_object->begin(); it != m_object->end(); ++it)
        if (std::find(m_taken.begin(), m_taken.end(), it.key()) == m_taken.end()) Fail(it.key(), "no such field");
}

}  // namespace quorvane
