// The full-screen display layer: a borderless window that takes the whole screen, the screen
// switched to width x height at the deepest of 32, 24 and 16 bits, a flipping chain, and the
// window procedure that tracks the focus, hides the cursor and takes the keys.
#pragma once

#include <cstdint>

#include "platform/present.h"

namespace fullscreen {

// 1 on success, 0 at the first step that fails (nothing obtained so far is released).
int open_display(const char* title, int width, int height);

// Releases the surfaces, restores the desktop's mode, destroys the window, turns the screen
// saver back on; skips whatever open_display did not obtain.
void close_display();

// Handles pending messages, then (while the program has the focus) converts the frame into the
// back buffer and flips it; in the background it only sleeps 1 ms.
int present_frame(const uint32_t* pixels);

int window_procedure(uint32_t message, uint32_t wparam);

// Non-zero while the program has the focus; nothing is drawn while it is 0.
extern int active;

// The converter open_display chose, nullptr before.
PixelConverter chosen_converter();

inline constexpr DisplayLayer display_layer = {open_display, close_display, present_frame};

}  // namespace fullscreen
