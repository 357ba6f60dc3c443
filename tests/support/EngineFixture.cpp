/*
 * Sets up and takes down what an engine test needs. SetUp opens the preferences in the fixture's
 * own temporary folder before the source assets; OpenAssets can then point the store at another
 * folder. LoadTemplate reads, parses and instantiates in turn, recording a test failure and
 * answering null if an earlier step fails.
 */
#include "tests/support/EngineFixture.h"

#include <random>

#include "engine/core/Random.h"
#include "engine/scene/Template.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        m_path = fs::temp_directory_path() / ("quorvane-test-" + std::to_string(rd()));
        std::error_code ec;
        // False also means that the name is already taken, and another number is then tried.
        if (fs::create_directory(m_path, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Gives the owner access again in case a test took it away, since removal would fail
    // otherwise.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

void EngineFixture::SetUp() {
    // A fixed seed gives each test the same random sequence.
    engine::Random::Seed(1);
    engine = std::make_unique<engine::Engine>(platform);
    std::string error;
    ASSERT_TRUE(engine->prefs().Open(dataDir.path() / "data", &error)) << error;
    ASSERT_TRUE(engine->resources().Open(SourceAssets(), &error)) << error;
}

void EngineFixture::TearDown() { engine.reset(); }

void EngineFixture::OpenAssets(const fs::path& root) {
    std::string error;
    ASSERT_TRUE(engine->resources().Open(root, &error)) << error;
}

engine::GameObject* EngineFixture::LoadTemplate(const std::string& name) {
    std::string error;
    const nlohmann::json* doc = engine->resources().LoadJson(name, &error);
    EXPECT_TRUE(doc) << error;
    if (!doc) return nullptr;
    std::vector<std::string> errors;
    auto t = engine::Template::Parse(*doc, name, &errors);
    EXPECT_TRUE(t) << testing::PrintToString(errors);
    return t ? engine::Instantiate(*t) : nullptr;
}

fs::path SourceAssets() { return QV_SOURCE_ASSETS; }
fs::path Fixtures() { return QV_TEST_FIXTURES; }

}  // namespace testing_support
