// The folders of the code stand on each other: the engine knows nothing of the
// game; game/core is the floor every other folder of game/ stands on and
// imports none of them; game/root, the composition root, wires everything and
// no other folder of game/ imports it. These tests read the include lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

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
                const std::string to = GameFolder(target);
                const std::string where = file + ":" + std::to_string(number) + ": ";
                if (std::string(top) == "engine" && target.rfind("game/", 0) == 0)
                    out.push_back(where + "the engine imports " + target);
                else if (from == "core" && !to.empty() && to != "core")
                    out.push_back(where + "game/core imports game/" + to + " (" + target + ")");
                else if (to == "root" && !from.empty() && from != "root")
                    out.push_back(where + "game/" + from + " imports the composition root (" + target + ")");
            }
        }
    }
    return out;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(Layering, TheTreeKeepsItsFloors) {
    const fs::path root = testing_support::SourceAssets().parent_path();
    ASSERT_TRUE(fs::exists(root / "game" / "core")) << root;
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
    Write(r / "game/ui/C.cpp", "// #include \"game/root/GameApp.h\" in a comment is no import\n"
                               "#include \"game/core/A.h\"\n#include \"game/root/SimHooks.h\"\n");
    Write(r / "game/root/D.cpp", "#include \"game/ui/C.h\"\n#include \"game/data/X.h\"\n");
    Write(r / "game/data/X.h", "#include \"game/core/A.h\"\n#include \"engine/scene/Scene.h\"\n");
    Write(r / "engine/E.h", "#include \"engine/core/Math.h\"\n#include \"game/core/A.h\"\n");
    auto violations = LayeringViolations(r);
    std::sort(violations.begin(), violations.end());
    EXPECT_EQ(violations, (std::vector<std::string>{
                              "engine/E.h:2: the engine imports game/core/A.h",
                              "game/core/A.h:3: game/core imports game/data (game/data/X.h)",
                              "game/core/B.cpp:2: game/core imports game/root (game/root/GameApp.h)",
                              "game/ui/C.cpp:3: game/ui imports the composition root (game/root/SimHooks.h)",
                          }));
}

}  // namespace
