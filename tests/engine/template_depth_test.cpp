// A template that nests without end is refused with a clear message, before
// the recursive reads could run out of stack, and its path texts do not grow
// with a copy per level.
#include <gtest/gtest.h>

#include "engine/scene/Template.h"

using engine::Template;
using nlohmann::json;

namespace {

// A template document whose root has `depth` levels of children, parsed from
// text (building or copying a value this deep would itself recurse that deep).
json Nested(int depth) {
    std::string text = R"({"root":)";
    for (int i = 0; i < depth; ++i) text += R"({"name":"n","children":[)";
    text += R"({"name":"leaf"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return json::parse(text + "}");
}

TEST(TemplateDepth, ChildrenNestedBeyondTheLimitAreRefusedNamingWhere) {
    std::vector<std::string> errors;
    EXPECT_FALSE(Template::Parse(Nested(5000), "Deep.json", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Deep.json: n/n/n"), std::string::npos) << errors[0].substr(0, 200);
    EXPECT_NE(errors[0].find(".children: objects nest more than 64 levels deep"), std::string::npos)
        << errors[0].substr(0, 200);

    errors.clear();
    EXPECT_TRUE(Template::Parse(Nested(60), "Ok.json", &errors)) << (errors.empty() ? "" : errors.front());
}

TEST(TemplateDepth, ComponentFieldsNestedWithoutEndAreRefused) {
    // parsed from text: copying a value this deep would itself run out of stack
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const json doc = json::parse(R"({"root":{"name":"r","components":[{"type":"Transform","x":)" + deep + "}]}}");
    std::vector<std::string> errors;
    EXPECT_FALSE(Template::Parse(doc, "Fields.json", &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Fields.json: r.components[0]: its fields nest more than"), std::string::npos)
        << errors[0];
}

}  // namespace
