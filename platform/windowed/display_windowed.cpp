#include "platform/windowed/display_windowed.h"

#include "platform/quit.h"

namespace windowed {

namespace {

struct Display {
  int width = 0;
  int height = 0;
  const DisplayLibrary* library = nullptr;  // set once the display object exists
  bool window = false;
  SurfaceId primary = 0;
  SurfaceId offscreen = 0;
  PixelConverter converter = nullptr;
  bool converted = false;  // the off-screen surface holds a frame
  int outer_width = 0;     // the window's outer size at zoom 1
  int outer_height = 0;
};

Display display;

// Half of a possibly negative difference, rounded toward minus infinity (-3 gives -2), so a
// window larger than the screen stays centred.
int centred(int screen, int window) { return (screen - window) >> 1; }

// Stretches the whole off-screen surface over the window's client area. Until the first frame
// has been converted the surface holds nothing worth showing, so a repaint waits for it.
void window_blit() {
  if (display.primary == 0 || !display.converted) return;
  const DisplayRect source = {0, 0, display.width, display.height};
  display.library->blit(display.primary, window_system().client_rect(), display.offscreen, source);
}

// Outer size z times the start-up one, centred on the screen. Factor 0 (ids 0x400 and 0x408,
// which no key sends) would shrink the window to nothing and is ignored.
void zoom(int factor) {
  if (factor == 0) return;
  const WindowSystem& windows = window_system();
  int screen_width = 0, screen_height = 0;
  windows.screen_size(&screen_width, &screen_height);
  const int width = display.outer_width * factor;
  const int height = display.outer_height * factor;
  windows.set_window_pos(centred(screen_width, width), centred(screen_height, height), width,
                         height);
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
  display.outer_width = width;
  display.outer_height = height;
  windows.adjust_window_size(STYLE_OVERLAPPED, &display.outer_width, &display.outer_height);
  int screen_width = 0, screen_height = 0;
  windows.screen_size(&screen_width, &screen_height);
  display.window = windows.create_window(
      title, STYLE_OVERLAPPED, centred(screen_width, display.outer_width),
      centred(screen_height, display.outer_height), display.outer_width, display.outer_height);
  if (!display.window) return 0;
  windows.show_window();
  windows.add_zoom_commands();
  if (library.set_cooperative_level(COOP_NORMAL) < 0) return 0;

  const SurfaceDesc primary = {SURFACE_DESC_CAPS, SURFACE_PRIMARY | SURFACE_VIDEO_MEMORY, 0, 0, 0};
  if (library.create_surface(primary, &display.primary) < 0) {
    display.primary = 0;
    return 0;
  }
  const SurfaceDesc offscreen = {SURFACE_DESC_CAPS | SURFACE_DESC_HEIGHT | SURFACE_DESC_WIDTH,
                                 SURFACE_OFFSCREEN, 0, width, height};
  if (library.create_surface(offscreen, &display.offscreen) < 0) {
    display.offscreen = 0;
    return 0;
  }
  if (library.set_window_clipper(display.primary) < 0) return 0;
  display.converter = primary_converter(library, display.primary);
  if (display.converter == nullptr) return 0;
  windows.set_screen_saver(false);
  return 1;
}

void close_display() {
  release_display(display.library, {display.offscreen, display.primary}, display.window);
  display = Display{};
}

int present_frame(const uint32_t* pixels) {
  pump_messages(window_procedure);
  const DisplayLibrary& library = *display.library;
  library.restore(display.primary);
  library.restore(display.offscreen);
  if (convert_frame(library, display.offscreen, display.converter, pixels, display.width,
                    display.height) == 0) {
    return 0;
  }
  display.converted = true;
  window_blit();
  window_system().sleep(0);
  return 1;
}

int window_procedure(uint32_t message, uint32_t wparam) {
  switch (message) {
    case MSG_PAINT:
      window_blit();
      return window_default_procedure(message, wparam);
    case MSG_CLOSE:
      quit_sequence();
    case MSG_KEYDOWN:
      handle_key_down(wparam);
      return 0;
    case MSG_SYSCOMMAND:
      if ((wparam & ~0xFu) != 0x400) return window_default_procedure(message, wparam);
      zoom(static_cast<int>(wparam & 7));
      return 0;
    case MSG_MOUSEMOVE:
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN:
      return 0;
    default:
      return window_default_procedure(message, wparam);
  }
}

PixelConverter chosen_converter() { return display.converter; }

}  // namespace windowed
