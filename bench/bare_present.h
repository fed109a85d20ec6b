#pragma once
// The bare SDL programs the benchmarks hold the game against present as the game's window does:
// on SDL's offscreen video driver a GL renderer's present only queues the frame in a pbuffer, so
// there it is waited for (glFinish), as SdlFrontEnd waits. Elsewhere a plain present.
#include <SDL.h>

#include <cstring>

inline void barePresent(SDL_Renderer* r) {
    SDL_RenderPresent(r);
    static void (*finish)() = [r]() -> void (*)() {
        const char* driver = SDL_GetCurrentVideoDriver();
        SDL_RendererInfo info{};
        if (!driver || std::strcmp(driver, "offscreen") != 0 || SDL_GetRendererInfo(r, &info) != 0 || !info.name ||
            std::strncmp(info.name, "opengl", 6) != 0)
            return nullptr;
        return reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }();
    if (finish) finish();
}
