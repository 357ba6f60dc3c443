// The audio's state member of the automation protocol.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/EngineFixture.h"
#include "tests/support/SimProcess.h"

namespace {

using testing_support::RunSim;
using testing_support::TempDir;

TEST(SimAudio, StateShowsTheMixerVolumesFromTheSoundSwitches) {
    TempDir dir;
    {
        std::ofstream prefs(dir.path() / "prefs.json");
        prefs << nlohmann::json{{"InAppSettings", R"({"isOffBGM":true,"isOffSFX":false})"}}.dump();
    }
    const auto run =
        RunSim({"--data-dir", dir.path().string()}, "{\"cmd\":\"step\",\"frames\":10}\n{\"cmd\":\"state\"}\n");
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.responses.size(), 2u) << run.stderrText;
    const nlohmann::json& audio = run.responses[1]["audio"];
    ASSERT_TRUE(audio.is_object()) << run.responses[1].dump();
    EXPECT_EQ(audio["BGMVolume"], -80.0);
    EXPECT_EQ(audio["SFXVolume"], 0.0);
    // Effects are on: the home screen's pop-in sounds may have started already.
    ASSERT_TRUE(audio["recent"].is_array());
    for (const auto& key : audio["recent"]) EXPECT_TRUE(key.is_string()) << audio.dump();
}

}  // namespace
