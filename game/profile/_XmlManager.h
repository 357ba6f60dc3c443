// XML form of plain records, in the layout of the common XML serialisers: an
// element named after the type holding one element per public field, lists as
// an element holding one element per item (named "int", "float", "boolean",
// "string" or the item type's name). Kept ready for data files; the game does
// not call it.
//
// A record names its type and lists its fields once:
//
//   struct HighScore {
//       static constexpr const char* XmlTypeName = "HighScore";
//       std::string Name;
//       int Score = 0;
//       std::vector<int> Stages;
//       template <class V> void VisitXml(V& v) { v("Name", Name); v("Score", Score); v("Stages", Stages); }
//   };
//
// Fields may be bool, int, float, text, enumerations (written as their numbers),
// other such records and lists of these. Reading keeps a field's value when its
// element is missing, and logs what it does not know, then goes on:
// "Unknown Node:" + name + tab + text for an element, "Unknown attribute name='value'"
// for an attribute.
#pragma once
#include <concepts>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

namespace quorvane {

template <class T>
concept XmlRecord = requires(T& t) {
    { T::XmlTypeName } -> std::convertible_to<const char*>;
};

class _XmlManager {
public:
    // The XML text of the record.
    template <XmlRecord T>
    static std::string Serialize(const T& obj) {
        pugi::xml_document doc;
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        pugi::xml_node root = doc.append_child(T::XmlTypeName);
        root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
        root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
        WriteMembers(root, obj);
        std::ostringstream text;
        doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
        return text.str();
    }

    // The record read from the XML text; none when the text holds no such record
    // (`error` empty) or when it is not XML or a value does not read (`error` says
    // what and where).
    template <XmlRecord T>
    static std::optional<T> Deserialize(std::string_view xml, std::string* error = nullptr) {
        if (error) error->clear();
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
        if (!parsed) {
            if (error)
                *error =
                    std::string("not XML: ") + parsed.description() + " at offset " + std::to_string(parsed.offset);
            return std::nullopt;
        }
        const pugi::xml_node root = doc.document_element();
        if (!root || std::string_view(root.name()) != T::XmlTypeName) return std::nullopt;
        T obj{};
        std::string fault;
        ReadMembers(root, obj, fault);
        if (!fault.empty()) {
            if (error) *error = fault;
            return std::nullopt;
        }
        return obj;
    }

private:
    // --- values as text ---
    static std::string ValueText(bool v) { return v ? "true" : "false"; }
    static std::string ValueText(int v) { return std::to_string(v); }
    static std::string ValueText(float v);
    static std::string ValueText(const std::string& v) { return v; }
    template <class E>
    requires std::is_enum_v<E>
    static std::string ValueText(E v) { return std::to_string(static_cast<int>(v)); }

    static bool ReadText(const char* text, bool& out);
    static bool ReadText(const char* text, int& out);
    static bool ReadText(const char* text, float& out);
    static bool ReadText(const char* text, std::string& out) {
        out = text;
        return true;
    }
    template <class E>
    requires std::is_enum_v<E>
    static bool ReadText(const char* text, E& out) {
        int raw = 0;
        if (!ReadText(text, raw)) return false;
        out = static_cast<E>(raw);
        return true;
    }

    // The element name of a list item of this type.
    template <class T>
    static const char* ItemName() {
        if constexpr (XmlRecord<T>) return T::XmlTypeName;
        else if constexpr (std::is_same_v<T, bool>) return "boolean";
        else if constexpr (std::is_same_v<T, float>) return "float";
        else if constexpr (std::is_same_v<T, std::string>) return "string";
        else return "int";
    }

    static void LogUnknownNode(const pugi::xml_node& node);
    static void LogUnknownAttributes(const pugi::xml_node& node);

    // --- writing ---
    struct Writer {
        pugi::xml_node node;
        template <class F>
        void operator()(const char* name, F& value) {
            WriteValue(node.append_child(name), value);
        }
    };
    template <class F>
    static void WriteValue(pugi::xml_node element, const F& value) {
        if constexpr (XmlRecord<F>) {
            WriteMembers(element, value);
        } else {
            element.text().set(ValueText(value).c_str());
        }
    }
    template <class F>
    static void WriteValue(pugi::xml_node element, const std::vector<F>& list) {
        for (const F& item : list) WriteValue(element.append_child(ItemName<F>()), item);
    }
    template <XmlRecord T>
    static void WriteMembers(pugi::xml_node element, const T& obj) {
        T copy = obj;  // VisitXml lists the fields of a changeable record
        Writer writer{element};
        copy.VisitXml(writer);
    }

    // --- reading ---
    struct Reader {
        pugi::xml_node node;
        std::string& fault;
        std::set<std::string, std::less<>> known;
        template <class F>
        void operator()(const char* name, F& value) {
            known.insert(name);
            if (!fault.empty()) return;
            if (const pugi::xml_node element = node.child(name)) ReadValue(element, value, fault);
        }
    };
    template <class F>
    static void ReadValue(const pugi::xml_node& element, F& value, std::string& fault) {
        if constexpr (XmlRecord<F>) {
            ReadMembers(element, value, fault);
        } else {
            LogUnknownAttributes(element);
            for (const pugi::xml_node& child : element.children())
                if (child.type() == pugi::node_element) LogUnknownNode(child);
            if (!ReadText(element.text().get(), value))
                fault = element.path() + ": '" + element.text().get() + "' does not read as " + ItemName<F>();
        }
    }
    template <class F>
    static void ReadValue(const pugi::xml_node& element, std::vector<F>& list, std::string& fault) {
        LogUnknownAttributes(element);
        std::vector<F> read;
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string_view(child.name()) != ItemName<F>()) {
                LogUnknownNode(child);
                continue;
            }
            F item{};
            ReadValue(child, item, fault);
            if (!fault.empty()) return;
            read.push_back(std::move(item));
        }
        list = std::move(read);
    }
    template <XmlRecord T>
    static void ReadMembers(const pugi::xml_node& element, T& obj, std::string& fault) {
        LogUnknownAttributes(element);
        Reader reader{element, fault, {}};
        obj.VisitXml(reader);
        for (const pugi::xml_node& child : element.children())
            if (child.type() == pugi::node_element && !reader.known.count(std::string_view(child.name())))
                LogUnknownNode(child);
    }
};

}  // namespace quorvane
