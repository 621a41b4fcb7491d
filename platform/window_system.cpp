/*
 * Routes every window call through installed_system, which is the SDL backend or the browser
 * backend depending on the build until window_system_install swaps it. The scripted backend keeps
 * all its state in one ScriptedWindow record. Tests call scripted_window_reset to install it,
 * queue input with scripted_window_post, and read the record afterwards. window_default_procedure
 * sends the full-screen toggle to whichever backend is installed.
 */
#include "platform/window_system.h"

#include <algorithm>

#include "platform/window_system_scripted.h"

namespace {

#ifdef __EMSCRIPTEN__
const WindowSystem* installed_system = &window_system_web;
#else
const WindowSystem* installed_system = &window_system_sdl;
#endif

// Every scripted_ function reads and writes this one record. scripted_window_reset overwrites all
// of it, queued messages included.
ScriptedWindow scripted;

// Records the outer placement as given and always succeeds. The full-screen flag is left as it
// was.
bool scripted_create_window(const char* title, uint32_t style, int x, int y, int width,
                            int height) {
  scripted.exists = true;
  scripted.title = title;
  scripted.style = style;
  scripted.x = x;
  scripted.y = y;
  scripted.width = width;
  scripted.height = height;
  return true;
}

void scripted_destroy_window() { scripted.exists = false; }
void scripted_show_window() { scripted.shown = true; }
void scripted_add_zoom_commands() { scripted.zoom_commands = true; }

// Messages come out in the order scripted_window_post queued them.
bool scripted_peek_message(WindowMessage* message) {
  if (scripted.pending.empty()) return false;
  *message = scripted.pending.front();
  scripted.pending.pop_front();
  return true;
}

void scripted_set_cursor_visible(bool visible) { scripted.cursor_visible = visible; }

void scripted_screen_size(int* width, int* height) {
  *width = scripted.screen_width;
  *height = scripted.screen_height;
}

// Only the framed style has a frame.
void scripted_adjust_window_size(uint32_t style, int* width, int* height) {
  // Example: with a frame of 8 by 30, a 640x480 client gives 648x510 for STYLE_OVERLAPPED; any
  // other style leaves the size unchanged.
  if (style == STYLE_OVERLAPPED) {
    *width += scripted.frame_width;
    *height += scripted.frame_height;
  }
}

void place(DisplayRect outer) {
  scripted.x = outer.left;
  scripted.y = outer.top;
  scripted.width = outer.right - outer.left;
  scripted.height = outer.bottom - outer.top;
}

// The branch reads the flag before it is flipped. Entering saves the current outer rectangle in
// normal and then covers the screen; leaving puts that rectangle back.
void scripted_toggle_fullscreen() {
  if (scripted.fullscreen) {
    place(scripted.normal);
  } else {
    scripted.normal = {scripted.x, scripted.y, scripted.x + scripted.width,
                       scripted.y + scripted.height};
    place({0, 0, scripted.screen_width, scripted.screen_height});
  }
  scripted.fullscreen = !scripted.fullscreen;
}

bool scripted_fullscreen() { return scripted.fullscreen; }

void scripted_set_window_pos(int x, int y, int width, int height) {
  // Leaving full screen first restores normal, and the requested placement then overwrites it.
  if (scripted.fullscreen) scripted_toggle_fullscreen();
  place({x, y, x + width, y + height});
}

// In full screen this reports the saved normal position rather than the screen's 0,0.
void scripted_window_position(int* x, int* y) {
  *x = scripted.fullscreen ? scripted.normal.left : scripted.x;
  *y = scripted.fullscreen ? scripted.normal.top : scripted.y;
}

bool scripted_on_screen(DisplayRect outer) {
  return rect_on_screen(outer, {0, 0, scripted.screen_width, scripted.screen_height});
}

// A full-screen window has no frame.
DisplayRect scripted_client_rect() {
  // The frame is measured by adjusting a zero size. Example: outer 648x510 with an 8 by 30 frame
  // gives 640x480; in full screen the whole outer size is returned.
  int frame_width = 0, frame_height = 0;
  if (!scripted.fullscreen) {
    scripted_adjust_window_size(scripted.style, &frame_width, &frame_height);
  }
  return {0, 0, scripted.width - frame_width, scripted.height - frame_height};
}

void scripted_set_screen_saver(bool enabled) { scripted.screen_saver = enabled; }

// Zero-length sleeps are counted as calls and the others are summed in milliseconds: sleep(0) then
// sleep(5) gives sleeps_0ms 1 and sleeps_1ms 5.
void scripted_sleep(int milliseconds) {
  if (milliseconds == 0) {
    ++scripted.sleeps_0ms;
  } else {
    scripted.sleeps_1ms += milliseconds;
  }
}

}  // namespace

const WindowSystem window_system_scripted = {
    "scripted",
    scripted_create_window,
    scripted_destroy_window,
    scripted_show_window,
    scripted_add_zoom_commands,
    scripted_peek_message,
    scripted_set_cursor_visible,
    scripted_screen_size,
    scripted_adjust_window_size,
    scripted_set_window_pos,
    scripted_window_position,
    scripted_on_screen,
    scripted_client_rect,
    scripted_toggle_fullscreen,
    scripted_fullscreen,
    scripted_set_screen_saver,
    scripted_sleep,
};

const WindowSystem& window_system() { return *installed_system; }

void window_system_install(const WindowSystem& system) { installed_system = &system; }

// Only the toggle command is acted on; every message returns 0.
int window_default_procedure(uint32_t message, uint32_t wparam) {
  if (message == MSG_SYSCOMMAND && wparam == SC_TOGGLE_FULLSCREEN) {
    window_system().toggle_fullscreen();
  }
  return 0;
}

bool rect_on_screen(DisplayRect outer, DisplayRect screen) {
  // The overlap in each direction, negative when the rectangles are apart. Example: a window
  // spanning x 1000 to 1640 on a 1024-wide screen overlaps by 24, under 64, so it is not on
  // screen. A window 40 wide lying wholly on the screen needs only 40. The checks that the overlap
  // is above 0 keep an empty window from counting.
  const int across = std::min(outer.right, screen.right) - std::max(outer.left, screen.left);
  const int down = std::min(outer.bottom, screen.bottom) - std::max(outer.top, screen.top);
  return across >= std::min(ON_SCREEN_MINIMUM, outer.right - outer.left) &&
         down >= std::min(ON_SCREEN_MINIMUM, outer.bottom - outer.top) && across > 0 && down > 0;
}

// The configuration is copied whole and the scripted backend replaces whatever was installed.
ScriptedWindow& scripted_window_reset(const ScriptedWindow& config) {
  scripted = config;
  window_system_install(window_system_scripted);
  return scripted;
}

ScriptedWindow& scripted_window() { return scripted; }

void scripted_window_post(uint32_t message, uint32_t wparam) {
  scripted.pending.push_back({message, wparam});
}
