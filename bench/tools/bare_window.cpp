// The floor of the window figures: a bare SDL window opened as the game opens
// its own (540 x 960, resizable, high-DPI, an accelerated renderer with vsync,
// else the software one), cleared and presented every frame, paced to 60 frames
// a second when there is no vsync. With QV_WINDOW_PROBE=WARM:FRAMES it writes
// the lines app/desktop/WindowProbe.h describes and ends.
#include <cstdio>
#include <cstdlib>

#include <SDL.h>
#include <sys/resource.h>

namespace {

double CpuMs() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

}  // namespace

int main(int, char**) {
    long warm = 180, frames = 300;
    if (const char* spec = std::getenv("QV_WINDOW_PROBE")) std::sscanf(spec, "%ld:%ld", &warm, &frames);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_window: no display: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "bare_window: no window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    const bool vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    double cpuStart = 0;
    for (long n = 1;; ++n) {
        const Uint64 start = SDL_GetPerformanceCounter();
        SDL_Event e;
        bool quit = false;
        while (SDL_PollEvent(&e)) quit = quit || e.type == SDL_QUIT;
        if (quit) break;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (n == 1) {
            std::printf("{\"firstFrame\":true}\n");
            std::fflush(stdout);
        }
        if (n == 1 + warm) cpuStart = CpuMs();
        if (n == 1 + warm + frames) {
            std::printf("{\"frames\":%ld,\"cpuMsPerFrame\":%.4f}\n", frames,
                        (CpuMs() - cpuStart) / static_cast<double>(frames));
            std::fflush(stdout);
            break;
        }
        if (!vsync) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
            if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000.0));
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
