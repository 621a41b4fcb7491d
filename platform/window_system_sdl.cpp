#include "platform/window_system_sdl.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display_library.h"
#include "platform/window_system.h"

namespace {

SDL_Window* window = nullptr;
bool zoom_commands = false;

// The borders the window manager draws around the client area (0 before the window is shown
// or without a window manager).
void borders(int* left, int* top, int* right, int* bottom) {
  *left = *top = *right = *bottom = 0;
  if (window != nullptr) SDL_GetWindowBordersSize(window, top, left, bottom, right);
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
  if (window == nullptr)
    display_failure_set((std::string("SDL_CreateWindow: ") + SDL_GetError()).c_str());
  return window != nullptr;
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

// The message an SDL event stands for; false for events the window procedures never see.
bool translate(const SDL_Event& event, WindowMessage* message) {
  switch (event.type) {
    case SDL_QUIT:
      *message = {MSG_CLOSE, 0};
      return true;
    case SDL_KEYDOWN: {
      const uint32_t key = virtual_key(event.key.keysym.sym);
      if (zoom_commands && (key == '1' || key == '2' || key == '4')) {
        *message = {MSG_SYSCOMMAND, 0x400u | (key - '0')};
      } else {
        *message = {MSG_KEYDOWN, key};
      }
      return key != 0;
    }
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
      switch (event.window.event) {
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

void sdl_screen_size(int* width, int* height) {
  SDL_DisplayMode mode;
  const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) {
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

// SDL places and sizes the client area; the outer rectangle asked for is reduced by the frame.
void sdl_set_window_pos(int x, int y, int width, int height) {
  int left, top, right, bottom;
  borders(&left, &top, &right, &bottom);
  SDL_SetWindowSize(window, width - left - right, height - top - bottom);
  SDL_SetWindowPosition(window, x + left, y + top);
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
    sdl_client_rect,
    sdl_set_screen_saver,
    sdl_sleep,
};

SDL_Window* sdl_window() { return window; }

bool sdl_video_start() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    display_failure_set((std::string("SDL video: ") + SDL_GetError()).c_str());
    return false;
  }
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool fallback =
      driver == nullptr ||
      ((std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
       (chosen == nullptr || chosen[0] == '\0'));
  if (fallback) {
    display_failure_set(
        "no display to open a window on (SDL found none; set SDL_VIDEODRIVER to choose one)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}
