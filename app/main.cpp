// Entry point: `quorvane` plays the game, `quorvane sim` runs the headless game
// behind the automation protocol, `quorvane check-assets` checks designer data.
#include <cstdio>
#include <cstring>
#include <string>

int RunSim(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return RunSim(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: quorvane [sim|check-assets] [options]\n");
    return 2;
}
