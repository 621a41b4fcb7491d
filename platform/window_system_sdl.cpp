#include "platform/window_system_sdl.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display_library.h"
#include "platform/window_icon.h"
#include "platform/window_system.h"

namespace {

// The window's client placement as a normal window, and its frame at the time.
struct NormalPlacement {
  bool known = false;
  int x = 0, y = 0, width = 0, height = 0;
  int border_left = 0, border_top = 0;
};

SDL_Window* window = nullptr;
bool zoom_commands = false;
NormalPlacement normal;
// How the window goes full screen: the full-screen program's own mode, or the desktop's.
Uint32 fullscreen_kind = SDL_WINDOW_FULLSCREEN_DESKTOP;

constexpr int ICON_SIZE = 64;

// The borders the window manager draws around the client area (0 before the window is shown
// or without a window manager).
void borders(int* left, int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  if (window != nullptr) SDL_GetWindowBordersSize(window, top, left, bottom, right);
}

void set_icon() {
  std::vector<uint32_t> pixels = window_icon(ICON_SIZE);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), ICON_SIZE, ICON_SIZE, 32,
                                                         ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;  // a window without an icon still shows the show
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

bool sdl_create_window(const char* title, uint32_t style, int x, int y, int width, int height) {
  if (!sdl_video_start()) return false;
  // Before the window is shown its frame is unknown, so the outer size is taken as the client
  // size; set_window_pos corrects for the frame once the window manager has drawn it.
  const Uint32 flags = SDL_WINDOW_HIDDEN | (style == STYLE_OVERLAPPED ? SDL_WINDOW_RESIZABLE : 0) |
                       (style == STYLE_POPUP ? SDL_WINDOW_BORDERLESS : 0);
  // Made for OpenGL where that loads, so that SDL's usual renderer need not destroy and recreate
  // the window (a flash on screen and a new window id); the other renderers take either kind.
  const int w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  window = SDL_CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_OPENGL);
  if (window == nullptr) window = SDL_CreateWindow(title, x, y, w, h, flags);
  if (window == nullptr) {
    display_failure_set((std::string("SDL_CreateWindow: ") + SDL_GetError()).c_str());
    return false;
  }
  normal = NormalPlacement{};
  fullscreen_kind = SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (width > 0 && height > 0) sdl_set_normal_size(width, height);
  set_icon();
  return true;
}

void sdl_destroy_window() {
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
}

void sdl_show_window() { SDL_ShowWindow(window); }

void sdl_add_zoom_commands() { zoom_commands = true; }

// The virtual-key code of an SDL key: the three keys the show knows, digits and letters as
// their characters, 0 for keys without one.
uint32_t virtual_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_UP:
      return VK_UP;
    default:
      break;
  }
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>(key);
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>(key - SDLK_a + 'A');
  return 0;
}

// Alt+Enter, as in the players of old full-screen software, and F11, as on the desktop.
bool toggle_key(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  return sym == SDLK_F11 ||
         ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0);
}

bool translate_key(const SDL_KeyboardEvent& key, WindowMessage* message) {
  // Holding the keys toggles once.
  if (toggle_key(key)) {
    *message = {MSG_SYSCOMMAND, SC_TOGGLE_FULLSCREEN};
    return key.repeat == 0;
  }
  const uint32_t code = virtual_key(key.keysym.sym);
  if (zoom_commands && (code == '1' || code == '2' || code == '4')) {
    *message = {MSG_SYSCOMMAND, 0x400u | (code - '0')};
  } else {
    *message = {MSG_KEYDOWN, code};
  }
  return code != 0;
}

bool translate_window_event(const SDL_WindowEvent& event, WindowMessage* message) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      *message = {MSG_CLOSE, 0};
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      *message = {MSG_ACTIVATEAPP, 1};
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      *message = {MSG_ACTIVATEAPP, 0};
      return true;
    case SDL_WINDOWEVENT_ENTER:
      *message = {MSG_SETCURSOR, 0};
      return true;
    case SDL_WINDOWEVENT_EXPOSED:
      *message = {MSG_PAINT, 0};
      return true;
    default:
      return false;
  }
}

// The message an SDL event stands for; false for events the window procedures never see.
bool translate(const SDL_Event& event, WindowMessage* message) {
  switch (event.type) {
    case SDL_QUIT:
      *message = {MSG_CLOSE, 0};
      return true;
    case SDL_KEYDOWN:
      return translate_key(event.key, message);
    case SDL_MOUSEMOTION:
      *message = {MSG_MOUSEMOVE, 0};
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) {
        return false;
      }
      *message = {event.button.button == SDL_BUTTON_LEFT ? MSG_LBUTTONDOWN : MSG_RBUTTONDOWN, 0};
      return true;
    case SDL_WINDOWEVENT:
      return translate_window_event(event.window, message);
    default:
      return false;
  }
}

bool sdl_peek_message(WindowMessage* message) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (translate(event, message)) return true;
  }
  return false;
}

void sdl_set_cursor_visible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

int display_index() {
  const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  return index < 0 ? 0 : index;
}

void sdl_screen_size(int* width, int* height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display_index(), &mode) != 0) {
    mode.w = mode.h = 0;
  }
  *width = mode.w;
  *height = mode.h;
}

void sdl_adjust_window_size(uint32_t style, int* width, int* height) {
  if (style != STYLE_OVERLAPPED) return;
  int left, top, right, bottom;
  borders(&left, &top, &right, &bottom);
  *width += left + right;
  *height += top + bottom;
}

bool sdl_fullscreen() {
  return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Leaves full screen for the normal window where it was, or, the first time, centred on the
// monitor at the normal size.
void leave_fullscreen() {
  fullscreen_kind = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowBordered(window, SDL_TRUE);
  SDL_SetWindowResizable(window, SDL_TRUE);
  if (!normal.known) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display_index(), &bounds) != 0) bounds = {0, 0, 0, 0};
    normal.x = bounds.x + (bounds.w - normal.width) / 2;
    normal.y = bounds.y + (bounds.h - normal.height) / 2;
    normal.known = true;
  }
  SDL_SetWindowSize(window, normal.width, normal.height);
  SDL_SetWindowPosition(window, normal.x, normal.y);
}

void enter_fullscreen() {
  SDL_GetWindowPosition(window, &normal.x, &normal.y);
  SDL_GetWindowSize(window, &normal.width, &normal.height);
  int right, bottom;
  borders(&normal.border_left, &normal.border_top, &right, &bottom);
  normal.known = true;
  if (fullscreen_kind == SDL_WINDOW_FULLSCREEN_DESKTOP) sdl_cover_display();
  SDL_SetWindowFullscreen(window, fullscreen_kind);
}

void sdl_toggle_fullscreen() {
  if (window == nullptr) return;
  if (sdl_fullscreen()) {
    leave_fullscreen();
  } else {
    enter_fullscreen();
  }
}

// SDL places and sizes the client area; the outer rectangle asked for is reduced by the frame.
void sdl_set_window_pos(int x, int y, int width, int height) {
  if (sdl_fullscreen()) leave_fullscreen();
  int left, top, right, bottom;
  borders(&left, &top, &right, &bottom);
  SDL_SetWindowSize(window, width - left - right, height - top - bottom);
  SDL_SetWindowPosition(window, x + left, y + top);
}

void sdl_window_position(int* x, int* y) {
  if (sdl_fullscreen() && normal.known) {
    *x = normal.x - normal.border_left;
    *y = normal.y - normal.border_top;
    return;
  }
  int left, top, right, bottom;
  borders(&left, &top, &right, &bottom);
  SDL_GetWindowPosition(window, x, y);
  *x -= left;
  *y -= top;
}

bool sdl_on_screen(DisplayRect outer) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 &&
        rect_on_screen(outer, {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h})) {
      return true;
    }
  }
  return false;
}

DisplayRect sdl_client_rect() {
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return {0, 0, width, height};
}

void sdl_set_screen_saver(bool enabled) {
  if (enabled) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

void sdl_sleep(int milliseconds) { SDL_Delay(static_cast<Uint32>(milliseconds)); }

// Starts the video subsystem on `driver` (nullptr: SDL's own choice); appends the reason to
// `reasons` when it does not start.
bool start_driver(const char* driver, const char* where, std::string* reasons) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (!reasons->empty()) *reasons += "; ";
  *reasons += std::string(driver != nullptr ? driver : "SDL video") + where + ": " + SDL_GetError();
  return false;
}

// Tries `driver` where the environment variable `variable` names a display for it.
bool start_named_display(const char* variable, const char* driver, std::string* reasons) {
  const char* name = std::getenv(variable);
  if (name == nullptr || name[0] == '\0') return false;
  return start_driver(driver, (std::string(" at ") + variable + "=" + name).c_str(), reasons);
}

// The driver SDL chose by itself shows nothing: its offscreen and dummy drivers are for
// programs that ask for them.
bool invisible_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
         std::strcmp(driver, "dummy") == 0;
}

}  // namespace

const WindowSystem window_system_sdl = {
    "sdl",
    sdl_create_window,
    sdl_destroy_window,
    sdl_show_window,
    sdl_add_zoom_commands,
    sdl_peek_message,
    sdl_set_cursor_visible,
    sdl_screen_size,
    sdl_adjust_window_size,
    sdl_set_window_pos,
    sdl_window_position,
    sdl_on_screen,
    sdl_client_rect,
    sdl_toggle_fullscreen,
    sdl_fullscreen,
    sdl_set_screen_saver,
    sdl_sleep,
};

SDL_Window* sdl_window() { return window; }

bool sdl_video_start() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // Read when the video subsystem starts. SDL gives OpenGL windows a DirectColor visual where
  // it can and fills its colormap wrongly at 16 bits (black shows as 8, 0, 8): TrueColor shows
  // every pixel as written. The class names the window "tolvek" for desktops to group it under.
  setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 0);
  setenv("SDL_VIDEO_X11_WMCLASS", "tolvek", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "tolvek", 0);

  std::string reasons;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen != nullptr && chosen[0] != '\0') {
    if (start_driver(chosen, "", &reasons)) return true;
    display_failure_set(reasons.c_str());
    return false;
  }
  // X11 first: there a window can be placed, which the zoom and the remembered position need.
  if (start_named_display("DISPLAY", "x11", &reasons) ||
      start_named_display("WAYLAND_DISPLAY", "wayland", &reasons)) {
    return true;
  }
  if (!reasons.empty()) {
    display_failure_set(("no display opens: " + reasons).c_str());
    return false;
  }
  // Neither is set (a console, say): SDL's own choice, if it shows anything.
  if (!start_driver(nullptr, "", &reasons)) {
    display_failure_set(reasons.c_str());
    return false;
  }
  if (!invisible_driver()) return true;
  display_failure_set(
      "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set; "
      "set SDL_VIDEODRIVER to choose a driver)");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

void sdl_cover_display() {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display_index(), &bounds) != 0) return;
  SDL_SetWindowPosition(window, bounds.x, bounds.y);
  SDL_SetWindowSize(window, bounds.w, bounds.h);
}

void sdl_set_normal_size(int width, int height) {
  normal.width = width;
  normal.height = height;
}
