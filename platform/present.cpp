/*
 * Serves both display layers. pump_messages passes window messages to a layer's procedure, and
 * that procedure hands its key-downs to handle_key_down. Each frame goes row by row into a locked
 * surface through the converter that primary_converter picked. release_display gives back what
 * opening the display obtained.
 */
#include "platform/present.h"

#include "platform/quit.h"

int mark_requested = 0;

void pump_messages(WindowProcedure procedure) {
  WindowMessage message;
  while (window_system().peek_message(&message)) procedure(message.message, message.wparam);
}

// Only the low byte of the key is compared for Escape, as the classic procedure did.
void handle_key_down(uint32_t key) {
  if (key == VK_SPACE || key == VK_UP) mark_requested = 1;
  if ((key & 0xFF) == VK_ESCAPE) quit_sequence();
}

int convert_frame(const DisplayLibrary& library, SurfaceId surface, PixelConverter converter,
                  const uint32_t* pixels, int width, int height) {
  LockedSurface locked;
  if (library.lock(surface, &locked) < 0) return 0;
  uint8_t* row = locked.pixels;
  for (int y = 0; y < height; ++y) {
    converter(pixels, row, width);
    pixels += width;
    // Advancing by the pitch rather than width times bytes per pixel skips any padding the surface
    // keeps at the end of each row.
    row += locked.pitch;
  }
  // unlock is given the same pixel pointer that the lock reported.
  library.unlock(surface, locked.pixels);
  return 1;
}

PixelConverter primary_converter(const DisplayLibrary& library, SurfaceId primary) {
  PixelFormat format;
  if (library.get_pixel_format(primary, &format) < 0) return nullptr;
  // A palettised format has no channel masks to match, so it gets no converter.
  if ((format.flags & PIXEL_FORMAT_RGB) == 0) return nullptr;
  return select_pixel_converter(format.bits, format.red_mask, format.green_mask, format.blue_mask);
}

void release_display(const DisplayLibrary* library, std::initializer_list<SurfaceId> surfaces,
                     bool window) {
  if (library != nullptr) {
    for (SurfaceId surface : surfaces) {
      if (surface != 0) library->release_surface(surface);
    }
    library->restore_display_mode();
    library->set_cooperative_level(COOP_NORMAL);
    library->release();
  }
  const WindowSystem& windows = window_system();
  if (window) windows.destroy_window();
  // The screen saver is turned back on whether or not a display object or window existed.
  windows.set_screen_saver(true);
}
