/*
 * Opens an exclusive full-screen display through whatever DisplayLibrary display_library_load
 * returns. The steps run in a fixed order: create the library object, a popup window, the
 * exclusive level, the first depth that works, a primary surface, its back buffer, and then a
 * pixel converter. present_frame then converts each frame into that back buffer and flips it,
 * while window_procedure sets `active`, which gates drawing. All of this state lives in one
 * file-level Display that open_display and close_display reset.
 */
#include "platform/fullscreen/display_fullscreen.h"

#include "platform/quit.h"

namespace fullscreen {

// open_display and close_display leave this as it is; only MSG_ACTIVATEAPP changes it.
int active = 0;

namespace {

struct Display {
  int width = 0;
  int height = 0;
  // Stays null when create fails, and close_display passes it on as it is.
  const DisplayLibrary* library = nullptr;  // set once the display object exists
  bool window = false;
  SurfaceId primary = 0;
  SurfaceId back_buffer = 0;
  PixelConverter converter = nullptr;
};

Display display;

// Deepest first; the first depth the screen accepts stays in force.
constexpr int DEPTHS[] = {32, 24, 16};

// A flipping chain with two back buffers, then one; a lone primary surface as the last resort
// (which has no back buffer, so open_display fails right after it).
bool create_primary(const DisplayLibrary& library) {
  constexpr uint32_t chain_caps =
      SURFACE_PRIMARY | SURFACE_FLIP | SURFACE_COMPLEX | SURFACE_VIDEO_MEMORY;
  // A create_surface result of 0 or more counts as success, so the first attempt that works ends
  // the loop.
  const SurfaceDesc attempts[] = {
      {SURFACE_DESC_CAPS | SURFACE_DESC_BACK_BUFFER_COUNT, chain_caps, 2, 0, 0},
      {SURFACE_DESC_CAPS | SURFACE_DESC_BACK_BUFFER_COUNT, chain_caps, 1, 0, 0},
      {SURFACE_DESC_CAPS, SURFACE_PRIMARY | SURFACE_VIDEO_MEMORY, 0, 0, 0},
  };
  for (const SurfaceDesc& desc : attempts) {
    if (library.create_surface(desc, &display.primary) >= 0) return true;
  }
  // A failed attempt may still have written an id, so the id is cleared once all three have
  // failed.
  display.primary = 0;
  return false;
}

}  // namespace

int open_display(const char* title, int width, int height) {
  display = Display{};
  display.width = width;
  display.height = height;
  const DisplayLibrary& library = display_library_load();
  if (library.create() < 0) return 0;
  display.library = &library;
  const WindowSystem& windows = window_system();
  display.window = windows.create_window(title, STYLE_POPUP, 0, 0, 0, 0);
  if (!display.window || library.set_cooperative_level(COOP_EXCLUSIVE_FULLSCREEN) < 0) return 0;
  bool mode_set = false;
  // With a screen that takes only 24 and 16 bits, 32 fails and 24 is kept.
  for (int bits : DEPTHS) {
    if (library.set_display_mode(width, height, bits) >= 0) {
      mode_set = true;
      break;
    }
  }
  if (!mode_set || !create_primary(library)) return 0;
  // A lone primary surface has no back buffer, so open_display stops here after the last-resort
  // attempt.
  if (library.get_attached_surface(display.primary, SURFACE_BACK_BUFFER, &display.back_buffer) <
      0) {
    return 0;
  }
  display.converter = primary_converter(library, display.primary);
  if (display.converter == nullptr) return 0;
  windows.set_screen_saver(false);
  return 1;
}

void close_display() {
  release_display(display.library, {display.primary}, display.window);
  display = Display{};
}

int present_frame(const uint32_t* pixels) {
  // Messages are handled first, so a focus change this frame takes effect before `active` is
  // checked.
  pump_messages(window_procedure);
  const WindowSystem& windows = window_system();
  if (active == 0) {
    windows.sleep(1);
    return 1;
  }
  const DisplayLibrary& library = *display.library;
  library.restore(display.primary);
  // A failed conversion makes present_frame return 0; the results of restore and flip are not
  // checked.
  if (convert_frame(library, display.back_buffer, display.converter, pixels, display.width,
                    display.height) == 0) {
    return 0;
  }
  library.flip(display.primary);
  windows.sleep(0);
  return 1;
}

int window_procedure(uint32_t message, uint32_t wparam) {
  switch (message) {
    case MSG_ACTIVATEAPP:
      active = static_cast<int>(wparam);
      return 0;
    case MSG_SETCURSOR:
      window_system().set_cursor_visible(false);
      return 0;
    case MSG_KEYDOWN:
      handle_key_down(wparam);
      return 0;
    case MSG_CLOSE:
      quit_sequence();
    case MSG_MOUSEMOVE:
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN:
      return 0;
    default:
      return window_default_procedure(message, wparam);
  }
}

PixelConverter chosen_converter() { return display.converter; }

}  // namespace fullscreen
