/*
 * Checks how a localizing component fills the label beside it, from a template written as JSON and
 * loaded through the engine. Build() registers the terms and picks Korean before it loads the
 * template, because the text is resolved during loading. The tests then read the label's text,
 * after a language change only once the panel has been hidden and shown again.
 */
#include <gtest/gtest.h>

#include "engine/localization/Localization.h"
#include "engine/ui/Label.h"
#include "game/ui/LocalizedLabel.h"
#include "tests/game/data/DataTestSupport.h"

using namespace quorvane;
using data_test::json;

namespace {

class LocalizedLabelTest : public testing_support::EngineFixture {
protected:
    // A template whose label names its text by `term`; the localizing component
    // comes first, so the label's own fields must already be read when it runs.
    engine::GameObject* Build(const std::string& term, const std::string& format = "") {
        json label = {{"name", "startLabel"},
                      {"components",
                       {{{"type", "LocalizedLabel"}, {"term", term}, {"format", format}},
                        {{"type", "RectTransform"}},
                        {{"type", "Label"}, {"text", "designer text"}}}}};
        assets.Json("T", {{"kind", "Template"}, {"root", {{"name", "Panel"}, {"children", {label}}}}});
        OpenAssets(assets.path());
        engine->localization().SetTerm("en", "UI/Start", "START");
        engine->localization().SetTerm("ko", "UI/Start", "시작");
        engine->localization().SetLanguage("ko");
        return LoadTemplate("T");
    }
    // Neither lookup is checked for null, so callers first assert that the panel was loaded.
    static engine::Label* LabelOf(engine::GameObject* panel) {
        return panel->Find("startLabel")->GetComponent<engine::Label>();
    }
    data_test::AssetDir assets;
};

TEST_F(LocalizedLabelTest, ShowsTheTermInTheCurrentLanguageAndFollowsItWhenShownAgain) {
    engine::GameObject* panel = Build("UI/Start");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(LabelOf(panel)->text(), "시작");
    engine->localization().SetLanguage("en");
    // The off and on again is what makes the component look up its term anew in English.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(LabelOf(panel)->text(), "START");
}

// The term replaces {0} and the tags around it stay as written.
TEST_F(LocalizedLabelTest, TheFormatWrapsTheTermInTheDesignersRichText) {
    engine::GameObject* panel = Build("UI/Start", "<material=\"S8\">{0}</material>");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(LabelOf(panel)->text(), "<material=\"S8\">시작</material>");
}

TEST_F(LocalizedLabelTest, AMissingTermKeepsTheDesignerTextAndNamesKeyAndObject) {
    // The capture must exist before Build(), since the error is logged while the template loads.
    data_test::LogCapture log;
    engine::GameObject* panel = Build("UI/NoSuchKey");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(LabelOf(panel)->text(), "designer text");
    EXPECT_TRUE(log.HasPart("\"UI/NoSuchKey\"")) << "no error naming the key";
    EXPECT_TRUE(log.HasPart("\"startLabel\"")) << "no error naming the object";
}

}  // namespace
