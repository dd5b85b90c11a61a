#pragma once

#include <string>

#include <SDL.h>

#include "app/desktop/desktop.h"

// A hidden window's OpenGL 3.3 context for the tests that upload to the GPU without a game
// window: a suite opens it once and closes it after its last test; without a display (or a
// context) `context` stays null and `skipWhy` says why.
struct HiddenGlContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string skipWhy;

    void open(const char* title) {
        if (!app::desktop::available(&skipWhy))
            return;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            skipWhy = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow(title, 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
            context = SDL_GL_CreateContext(window);
        if (!context)
            skipWhy = SDL_GetError();
        else
            SDL_GL_MakeCurrent(window, context);
    }
    void close() {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }
};
