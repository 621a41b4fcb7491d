#include "platform/windowed/display_windowed.h"

#include "platform/picture_fit.h"
#include "platform/quit.h"
#include "platform/window_settings.h"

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
  bool opened = false;     // open_display succeeded
  int outer_width = 0;     // the window's outer size at zoom 1
  int outer_height = 0;
  int zoom = 1;  // the factor of the last zoom command
};

Display display;

// Where the window is remembered between runs; empty: nowhere.
std::string settings_path;

// Half of a possibly negative difference, rounded toward minus infinity (-3 gives -2), so a
// window larger than the screen stays centred.
int centred(int screen, int window) { return (screen - window) >> 1; }

// Stretches the whole off-screen surface over the window's client area; in full screen it is
// drawn as large as it fits with its shape kept, on black. Until the first frame has been
// converted the surface holds nothing worth showing, so a repaint waits for it.
void window_blit() {
  if (display.primary == 0 || !display.converted) return;
  const WindowSystem& windows = window_system();
  DisplayRect target = windows.client_rect();
  if (windows.fullscreen()) {
    target = picture_fit(display.width, display.height, target.right, target.bottom);
  }
  const DisplayRect source = {0, 0, display.width, display.height};
  display.library->blit(display.primary, target, display.offscreen, source);
}

// The outer placement at zoom `factor`: remembered, or centred on the screen.
DisplayRect placement(int factor, const WindowSettings& remembered) {
  const WindowSystem& windows = window_system();
  const int width = display.outer_width * factor, height = display.outer_height * factor;
  if (remembered.has_position) {
    const DisplayRect there = {remembered.x, remembered.y, remembered.x + width,
                               remembered.y + height};
    if (windows.on_screen(there)) return there;
  }
  int screen_width = 0, screen_height = 0;
  windows.screen_size(&screen_width, &screen_height);
  const int x = centred(screen_width, width), y = centred(screen_height, height);
  return {x, y, x + width, y + height};
}

// Outer size z times the start-up one, centred on the screen. Factor 0 (ids 0x400 and 0x408,
// which no key sends) would shrink the window to nothing and is ignored.
void zoom(int factor) {
  if (factor == 0) return;
  display.zoom = factor;
  const DisplayRect outer = placement(factor, {});
  window_system().set_window_pos(outer.left, outer.top, outer.right - outer.left,
                                 outer.bottom - outer.top);
}

// Keeps the zoom and the window's place for the next run.
void remember_window() {
  if (settings_path.empty() || !display.opened) return;
  WindowSettings settings;
  settings.zoom = display.zoom;
  settings.has_position = true;
  window_system().window_position(&settings.x, &settings.y);
  window_settings_write(settings_path, settings);
}

}  // namespace

void remember_window_in(const std::string& path) { settings_path = path; }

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
  // The window comes back at the zoom and place it was left at, where that is still on a screen.
  const WindowSettings remembered =
      settings_path.empty() ? WindowSettings{} : window_settings_read(settings_path);
  display.zoom = remembered.zoom;
  const DisplayRect outer = placement(display.zoom, remembered);
  display.window = windows.create_window(title, STYLE_OVERLAPPED, outer.left, outer.top,
                                         outer.right - outer.left, outer.bottom - outer.top);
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
  display.opened = true;
  return 1;
}

void close_display() {
  remember_window();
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
