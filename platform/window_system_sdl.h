// Shared between the SDL window system and the SDL display backend only.
#pragma once

#include <SDL.h>

// The program's window, or nullptr before create_window.
SDL_Window* sdl_window();

// Starts SDL's video subsystem once. False when there is no usable display: no video driver
// at all, or only SDL's invisible offscreen driver that SDL falls back to by itself (that one
// counts only when the user chose it with SDL_VIDEODRIVER).
bool sdl_video_start();
