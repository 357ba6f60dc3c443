// Entry point: `quorvane` plays the game, `quorvane sim` runs the headless game
// behind the automation protocol, `quorvane shot` draws a picture of the game
// without a display, `quorvane check-assets` checks designer data.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

int RunSim(int argc, char** argv);
int RunPlay(int argc, char** argv);
int RunCheckAssets(int argc, char** argv);
int RunShot(int argc, char** argv);

int main(int argc, char** argv) {
    // A file size limit must make a write fail with an error (EFBIG), reported
    // like a full disk, rather than kill the game mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc >= 2 && std::strcmp(argv[1], "sim") == 0) return RunSim(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "shot") == 0) return RunShot(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "check-assets") == 0) return RunCheckAssets(argc - 2, argv + 2);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: quorvane [play options]       play the game\n"
                    "       quorvane sim [options]        the headless game behind the automation protocol\n"
                    "       quorvane shot --out FILE.png [--seconds S] [--script FILE] [--size WxH] [sim options]\n"
                    "                                     a picture of the game, drawn without a display\n"
                    "       quorvane check-assets [--assets DIR]  check the designer data\n");
        return 0;
    }
    return RunPlay(argc - 1, argv + 1);
}
