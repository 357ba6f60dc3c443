// The folders of the code stand on each other: the engine knows nothing of the
// game, and the folders of game/ are floors in one order (docs/ARCHITECTURE.md),
// each including only folders on the floors below it. A folder of game/ that
// is on no floor is an error too, so a new folder gets its place in the order
// before anything includes it. These tests read the include lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// The floors of game/, lowest first (the picture in docs/ARCHITECTURE.md).
const std::vector<std::string> kFloors = {"core",     "data",   "profile", "online",  "fx",       "ui",  "ads",
                                          "gameplay", "replay", "hud",     "screens", "autoplay", "root"};

// The floor of a folder of game/, counted from 0 at the bottom; -1 for none.
int FloorOf(const std::string& folder) {
    const auto it = std::find(kFloors.begin(), kFloors.end(), folder);
    return it == kFloors.end() ? -1 : static_cast<int>(it - kFloors.begin());
}

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inl";
}

// "game/<folder>/..." -> folder; "" for anything else.
std::string GameFolder(const std::string& path) {
    if (path.rfind("game/", 0) != 0) return {};
    const size_t end = path.find('/', 5);
    return end == std::string::npos ? std::string() : path.substr(5, end - 5);
}

// The repository path an include line names: as written from the root, or
// relative to the including file when it is written that way.
std::string Target(const fs::path& root, const fs::path& file, const std::string& written) {
    if (written.rfind("game/", 0) == 0 || written.rfind("engine/", 0) == 0) return written;
    const fs::path local = (file.parent_path() / written).lexically_normal();
    const fs::path rel = local.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    return written;
}

// The path an include line names (`#include "x"` or `<x>`, spaces allowed
// around the '#'), or "" for any other line.
std::string IncludedPath(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return {};
    const size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

// What is wrong with an include from game/<from> of `target` in game/<to>; "" when nothing.
std::string FloorProblem(const std::string& from, const std::string& to, const std::string& target) {
    if (from.empty() || to.empty() || from == to) return {};
    if (FloorOf(from) < 0) return "game/" + from + " is on no floor of the order (it imports " + target + ")";
    if (FloorOf(to) < 0) return "game/" + to + " is on no floor of the order (" + target + ")";
    if (FloorOf(to) > FloorOf(from))
        return "game/" + from + " imports game/" + to + ", a floor above it (" + target + ")";
    return {};
}

// Every include that breaks the layering under `root`, as "file:line: what".
std::vector<std::string> LayeringViolations(const fs::path& root) {
    std::vector<std::string> out;
    for (const char* top : {"engine", "game"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            const std::string from = GameFolder(file);
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string written = IncludedPath(line);
                if (written.empty()) continue;
                const std::string target = Target(root, entry.path(), written);
                const std::string where = file + ":" + std::to_string(number) + ": ";
                if (std::string(top) == "engine") {
                    if (target.rfind("game/", 0) == 0) out.push_back(where + "the engine imports " + target);
                } else if (const std::string problem = FloorProblem(from, GameFolder(target), target);
                           !problem.empty()) {
                    out.push_back(where + problem);
                }
            }
        }
    }
    return out;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(Layering, EveryFolderOfTheGameIncludesOnlyTheFloorsBelowIt) {
    const fs::path root = testing_support::SourceAssets().parent_path();
    ASSERT_TRUE(fs::exists(root / "game" / "core")) << root;
    // Every folder of game/ has its floor (an empty one would be no floor at all).
    for (const auto& entry : fs::directory_iterator(root / "game")) {
        if (!entry.is_directory()) continue;
        EXPECT_GE(FloorOf(entry.path().filename().string()), 0)
            << "game/" << entry.path().filename().string() << " is on no floor of the order";
    }
    const auto violations = LayeringViolations(root);
    std::string list;
    for (const auto& v : violations) list += "\n  " + v;
    EXPECT_TRUE(violations.empty()) << list;
}

TEST(Layering, EachBrokenFloorIsNamedWithItsLine) {
    testing_support::TempDir dir;
    const fs::path r = dir.path();
    Write(r / "game/core/A.h", "#pragma once\n#include <vector>\n#include \"game/data/X.h\"\n");
    Write(r / "game/core/B.cpp", "#include \"game/core/A.h\"\n  #  include \"../root/GameApp.h\"\n");
    Write(r / "game/ui/C.cpp",
          "// #include \"game/root/GameApp.h\" in a comment is no import\n"
          "#include \"game/core/A.h\"\n#include \"game/root/SimHooks.h\"\n");
    Write(r / "game/root/D.cpp", "#include \"game/ui/C.h\"\n#include \"game/data/X.h\"\n");
    Write(r / "game/data/X.h", "#include \"game/core/A.h\"\n#include \"engine/scene/Scene.h\"\n");
    // the in-game HUD stands below the screens: up is refused, down is taken
    Write(r / "game/hud/H.cpp", "#include \"game/gameplay/G.h\"\n#include \"game/screens/S.h\"\n");
    Write(r / "game/screens/S.cpp", "#include \"game/hud/H.h\"\n#include \"game/replay/R.h\"\n");
    Write(r / "game/gameplay/G.cpp", "#include \"game/replay/R.h\"\n");
    // a folder with no floor, and an include of one
    Write(r / "game/extras/E.cpp", "#include \"game/core/A.h\"\n");
    Write(r / "game/profile/P.cpp", "#include \"game/extras/E.h\"\n");
    Write(r / "engine/E.h", "#include \"engine/core/Math.h\"\n#include \"game/core/A.h\"\n");
    auto violations = LayeringViolations(r);
    std::sort(violations.begin(), violations.end());
    EXPECT_EQ(violations,
              (std::vector<std::string>{
                  "engine/E.h:2: the engine imports game/core/A.h",
                  "game/core/A.h:3: game/core imports game/data, a floor above it (game/data/X.h)",
                  "game/core/B.cpp:2: game/core imports game/root, a floor above it (game/root/GameApp.h)",
                  "game/extras/E.cpp:1: game/extras is on no floor of the order (it imports game/core/A.h)",
                  "game/gameplay/G.cpp:1: game/gameplay imports game/replay, a floor above it (game/replay/R.h)",
                  "game/hud/H.cpp:2: game/hud imports game/screens, a floor above it (game/screens/S.h)",
                  "game/profile/P.cpp:1: game/extras is on no floor of the order (game/extras/E.h)",
                  "game/ui/C.cpp:3: game/ui imports game/root, a floor above it (game/root/SimHooks.h)",
              }));
}

}  // namespace
