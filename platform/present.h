// What both display layers share: the layer's entry points as the program sees them, the
// message pump, the mark and quit keys, and the conversion of one frame into a surface.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/display_library.h"
#include "platform/pixel_convert.h"
#include "platform/window_system.h"

// A display layer: the full-screen one or the windowed one. open_display returns 1 on success
// and 0 on failure; present_frame returns 1 when the frame was shown (or skipped while the
// program is in the background) and 0 when the surface could not be locked.
struct DisplayLayer {
  int (*open_display)(const char* title, int width, int height);
  void (*close_display)();
  int (*present_frame)(const uint32_t* pixels);
};

// Set to 1 by the window procedures when Space or Up-arrow goes down; the frame loop records
// a time mark and clears it.
extern int mark_requested;

// Hands every pending message of the window to `procedure`.
void pump_messages(WindowProcedure procedure);

// Key-down handling of both window procedures: the mark keys request a mark, Escape quits.
void handle_key_down(uint32_t key);

// Locks `surface`, converts `height` rows of `width` pixels into it at the pitch the lock
// reported, and unlocks it. Returns 0 when the lock fails (nothing is written), else 1.
int convert_frame(const DisplayLibrary& library, SurfaceId surface, PixelConverter converter,
                  const uint32_t* pixels, int width, int height);

// The converter for the primary surface's pixel format: nullptr when the format cannot be read,
// is palettised or has no converter.
PixelConverter primary_converter(const DisplayLibrary& library, SurfaceId primary);

// Gives back what an open_display obtained: `surfaces` are released in order (0 names none),
// then the display mode, the cooperative level and the display object, then the window; the
// screen saver comes back on. `library` is null when no display object was made.
void release_display(const DisplayLibrary* library, std::initializer_list<SurfaceId> surfaces,
                     bool window);
