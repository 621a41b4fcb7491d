// The windowed display layer: a normal desktop window centred on the screen with a client area
// of width x height, an off-screen surface in the desktop's own format that every frame is
// converted into, and a blit that stretches it over the client area. Keys 1, 2 and 4 zoom the
// window to 1, 2 or 4 times its start-up outer size; in full screen (Alt+Enter, F11) the
// picture is shown as large as it fits with its shape kept.
#pragma once

#include <cstdint>
#include <string>

#include "platform/present.h"

namespace windowed {

// Makes the window come back at the zoom and place it was left at: open_display reads `path`
// (window_settings.h) and close_display writes it. Empty, the default, remembers nothing.
void remember_window_in(const std::string& path);

// 1 on success, 0 at the first step that fails (nothing obtained so far is released).
int open_display(const char* title, int width, int height);

// Releases the surfaces and the display object, destroys the window, turns the screen saver on.
void close_display();

// Handles pending messages, converts the frame into the off-screen surface and blits it to the
// window, whether or not the window has the focus.
int present_frame(const uint32_t* pixels);

int window_procedure(uint32_t message, uint32_t wparam);

// The converter open_display chose, nullptr before.
PixelConverter chosen_converter();

inline constexpr DisplayLayer display_layer = {open_display, close_display, present_frame};

}  // namespace windowed
