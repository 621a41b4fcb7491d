// Shared between the SDL window system and the SDL display backend only.
#pragma once

#include <SDL.h>

// The program's window, or nullptr before create_window.
SDL_Window* sdl_window();

// Starts SDL's video subsystem once. With SDL_VIDEODRIVER set, that driver alone; otherwise the
// drivers of the desktop the environment names (x11 for DISPLAY, wayland for WAYLAND_DISPLAY), in
// turn, and SDL's own choice only where neither is set. False, with every driver's reason
// recorded as the display failure, when none opens or SDL lands on a driver that shows nothing
// (offscreen, dummy) that the user did not ask for.
bool sdl_video_start();

// Moves and sizes the window over its whole monitor, as a window manager does for a full-screen
// window (an X server without one leaves it where it was).
void sdl_cover_display();

// The client size the window takes when it leaves full screen for the first time: the
// full-screen program's window never had a size of its own.
void sdl_set_normal_size(int width, int height);
