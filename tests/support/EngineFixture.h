// A fresh headless engine per test: a scene, stored preferences in a new
// temporary data directory, and the resource store opened on assets/ (or on a
// fixture folder given to OpenAssets).
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace testing_support {

// A temporary directory removed when it goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::Scene& scene() { return engine->scene(); }
    // Runs frames of exactly 1/60 s.
    void Frames(int count) { engine->RunFrames(count); }
    void OpenAssets(const std::filesystem::path& root);
    // Instantiates a template asset of the open store ("scenes/Field") as a scene
    // root; a test failure naming the problems when it does not load.
    engine::GameObject* LoadTemplate(const std::string& name);

    TempDir dataDir;
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> engine;
};

std::filesystem::path SourceAssets();
std::filesystem::path Fixtures();

}  // namespace testing_support
