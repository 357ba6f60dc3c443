#include "tests/support/EngineFixture.h"

#include <random>

#include "engine/core/Random.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        m_path = fs::temp_directory_path() / ("quorvane-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(m_path, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

void EngineFixture::SetUp() {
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

fs::path SourceAssets() { return QV_SOURCE_ASSETS; }
fs::path Fixtures() { return QV_TEST_FIXTURES; }

}  // namespace testing_support
