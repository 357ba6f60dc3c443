// `quorvane check-assets [--assets DIR]`: loads the whole designer data set
// the way the game does and checks every cross-reference the game relies on.
// One line per problem on standard output, then one JSON line of counts;
// exit 1 when there is a problem, 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/Options.h"
#include "engine/core/Log.h"
#include "engine/resources/ResourceStore.h"
#include "game/root/AssetChecker.h"
#include "game/root/GameApp.h"

int RunCheckAssets(int argc, char** argv) {
    std::string assets = DefaultAssetsFolder();
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
            continue;
        }
        std::fprintf(stderr, "quorvane check-assets: %s\n",
                     arg == "--assets" ? "--assets needs a folder" : ("unknown option \"" + arg + "\"").c_str());
        std::fprintf(stderr, "`quorvane check-assets --help` lists the options\n");
        return 2;
    }

    // The tables' own consistency lines are diagnostics; the problems below are the report.
    engine::Log::SetEnabled(false);
    engine::ResourceStore store;
    std::string error;
    if (!store.Open(assets, &error)) {
        std::cout << error << "\n"
                  << R"({"errors":1})" << std::endl;
        return 1;
    }
    quorvane::AssetChecker::Report report = quorvane::AssetChecker::Check(store);
    // The game's scene as the game reads it at start: what stops the game is reported here.
    quorvane::GameApp::ParseScene(store, quorvane::GameAppOptions{}.sceneName, nullptr, &report.problems);
    report.summary["errors"] = report.problems.size();
    for (const auto& note : report.notes) std::fprintf(stderr, "note: %s\n", note.c_str());
    for (const auto& problem : report.problems) std::cout << problem << "\n";
    std::cout << report.summary.dump() << std::endl;
    return report.problems.empty() ? 0 : 1;
}
