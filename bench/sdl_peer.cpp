#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

// The window's peer for make bench: what someone would write with plain SDL2 instead of the
// toy's kit. One thread, 20 circle outlines and a line drawn by SDL_Renderer's software
// renderer, presented through X shared memory (no OpenGL), circle 0 on the pointer, the rest
// of 10 ms slept after each present. Runs for SECONDS (default 10) and prints
// "frames seconds cpu-seconds" for the whole process, as window-fps does for the toy.

namespace {

double cpuseconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

struct Ball {
    double x, y, px, py, r;
};

// A midpoint circle outline, as the points SDL draws in one call.
void outline(SDL_Renderer* renderer, int cx, int cy, int r, std::vector<SDL_Point>& points) {
    points.clear();
    int x = r, y = 0, err = 1 - r;
    while (x >= y) {
        const SDL_Point eight[] = {{cx + x, cy + y}, {cx + y, cy + x}, {cx - y, cy + x},
                                   {cx - x, cy + y}, {cx - x, cy - y}, {cx - y, cy - x},
                                   {cx + y, cy - x}, {cx + x, cy - y}};
        points.insert(points.end(), std::begin(eight), std::end(eight));
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    SDL_RenderDrawPoints(renderer, points.data(), static_cast<int>(points.size()));
}

}  // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int width = 800, height = 600;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl-peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("SDL peer", 0, 0, width, height, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "sdl-peer: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Ball> balls;
    for (int i = 0; i < 20; ++i) {
        double x = 40 + i * 37, r = 10 + (i * 7) % 31;
        balls.push_back({x, 100, x, 100, r});
    }
    int mousex = width / 2, mousey = height / 2;
    std::vector<SDL_Point> points;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    double cpustart = cpuseconds();
    long frames = 0;
    double elapsed = 0;
    while (elapsed < limit) {
        auto began = Clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return 0;
            if (e.type == SDL_MOUSEMOTION) {
                mousex = e.motion.x;
                mousey = e.motion.y;
            }
        }
        // Verlet steps under a pull towards the pointer, kept inside the walls.
        double ax = 200.0 * (mousex - width / 2) / width,
               ay = 200.0 * (mousey - height / 2) / height;
        for (Ball& b : balls) {
            double nx = 2 * b.x - b.px + ax * 0.0001, ny = 2 * b.y - b.py + ay * 0.0001;
            b.px = b.x;
            b.py = b.y;
            b.x = std::fmin(std::fmax(nx, b.r), width - b.r);
            b.y = std::fmin(std::fmax(ny, b.r), height - b.r);
        }
        balls[0].x = balls[0].px = mousex;
        balls[0].y = balls[0].py = mousey;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        for (const Ball& b : balls)
            outline(renderer, static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.r),
                    points);
        SDL_RenderDrawLine(renderer, static_cast<int>(balls[0].x), static_cast<int>(balls[0].y),
                           width / 2, height / 2);
        SDL_RenderPresent(renderer);
        ++frames;
        std::this_thread::sleep_until(began + std::chrono::milliseconds(10));
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("%ld %.3f %.3f\n", frames, elapsed, cpuseconds() - cpustart);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
