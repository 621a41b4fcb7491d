// The window system: the program's one window and the messages its window procedure handles.
//
// Events of the real window system are translated into a small set of messages with the
// classic codes, so that both window procedures are plain functions of (message, wparam) and
// can be driven by a scripted source in tests. Backends: SDL, scripted, and the browser page.
#pragma once

#include <cstdint>

#include "platform/display_library.h"

// Messages.
inline constexpr uint32_t MSG_PAINT = 0xF;
inline constexpr uint32_t MSG_CLOSE = 0x10;
inline constexpr uint32_t MSG_ACTIVATEAPP = 0x1C;  // wparam non-zero: the program gained focus
inline constexpr uint32_t MSG_SETCURSOR = 0x20;
inline constexpr uint32_t MSG_KEYDOWN = 0x100;     // wparam: virtual-key code
inline constexpr uint32_t MSG_SYSCOMMAND = 0x112;  // wparam: command id
inline constexpr uint32_t MSG_MOUSEMOVE = 0x200;
inline constexpr uint32_t MSG_LBUTTONDOWN = 0x201;
inline constexpr uint32_t MSG_RBUTTONDOWN = 0x204;

// Virtual-key codes of the keys the show reacts to; other keys keep their classic codes
// ('0'..'9' and 'A'..'Z' as their characters).
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_UP = 0x26;

// The windowed program's zoom commands; the zoom factor is the id & 7.
inline constexpr uint32_t ZOOM_1X1 = 0x401;
inline constexpr uint32_t ZOOM_2X2 = 0x402;
inline constexpr uint32_t ZOOM_4X4 = 0x404;

// The system command Alt+Enter and F11 send: the default procedure switches the window between
// full screen and a normal window (a free id among the classic SC_ commands).
inline constexpr uint32_t SC_TOGGLE_FULLSCREEN = 0xF200;

// Window styles: a borderless window for the full screen, a normal framed desktop window.
inline constexpr uint32_t STYLE_POPUP = 0x80080000;
inline constexpr uint32_t STYLE_OVERLAPPED = 0x00CF0000;

struct WindowMessage {
  uint32_t message = 0;
  uint32_t wparam = 0;
};

// A window procedure: handles one message and returns its result.
using WindowProcedure = int (*)(uint32_t message, uint32_t wparam);

// The operations of one backend.
struct WindowSystem {
  const char* name;
  // Creates the (hidden) window with its outer position and size; false on failure.
  bool (*create_window)(const char* title, uint32_t style, int x, int y, int width, int height);
  void (*destroy_window)();
  void (*show_window)();
  // Turns keys 1, 2 and 4 into the zoom commands (stands in for window-menu entries).
  void (*add_zoom_commands)();
  // Removes the next pending message of the window into `message`; false when none is left.
  bool (*peek_message)(WindowMessage* message);
  void (*set_cursor_visible)(bool visible);
  void (*screen_size)(int* width, int* height);
  // The outer size of a window of `style` whose client area is width x height.
  void (*adjust_window_size)(uint32_t style, int* width, int* height);
  // Moves and resizes the window (outer position and size); a full-screen window becomes a
  // normal one first.
  void (*set_window_pos)(int x, int y, int width, int height);
  // The outer position of the window as a normal window: where it comes back to from full screen.
  void (*window_position)(int* x, int* y);
  // True when enough of the outer rectangle lies on one of the screens to take hold of it.
  bool (*on_screen)(DisplayRect outer);
  // The client area in client coordinates (left and top 0); the whole screen in full screen.
  DisplayRect (*client_rect)();
  // Switches between full screen on the window's own monitor and the normal window at the size
  // and place it had.
  void (*toggle_fullscreen)();
  bool (*fullscreen)();
  void (*set_screen_saver)(bool enabled);
  void (*sleep)(int milliseconds);
};

extern const WindowSystem window_system_sdl;
extern const WindowSystem window_system_scripted;
extern const WindowSystem window_system_web;

// The window system in use: the SDL one (the page in the browser build) unless another was
// installed.
const WindowSystem& window_system();
void window_system_install(const WindowSystem& system);

// The answer to every message a window procedure leaves alone; it carries out the full-screen
// toggle.
int window_default_procedure(uint32_t message, uint32_t wparam);

// How much of a window must lie on a screen, in each direction, to count as on it.
inline constexpr int ON_SCREEN_MINIMUM = 64;

// Whether `outer` overlaps `screen` by ON_SCREEN_MINIMUM pixels in each direction (or by all
// of the window where it is smaller than that).
bool rect_on_screen(DisplayRect outer, DisplayRect screen);
