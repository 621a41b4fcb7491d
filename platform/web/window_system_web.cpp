// The window system in the browser: the page's canvas is the window. Its drawing size is the
// client area the window was created with; the page itself sets the size it is shown at (the
// largest whole factor that fits the browser's window) and toggles the browser's full screen, so
// the window's own size and full-screen state never change here. The keys the show reacts to
// arrive from the page's key handler as window messages.
#include <emscripten.h>

#include "platform/window_system.h"

namespace {

EM_JS(void, web_window_create, (const char* title, int width, int height), {
  document.title = UTF8ToString(title);
  Module['canvas'].width = width;
  Module['canvas'].height = height;
});

// Takes the oldest message the page's key handler queued into message[0] and wparam[1]; 0 when
// none is waiting.
EM_JS(int, web_next_message, (uint32_t* out), {
  const queue = Module['messages'];
  if (!queue || queue.length === 0) return 0;
  const message = queue.shift();
  HEAPU32[out >> 2] = message[0];
  HEAPU32[(out >> 2) + 1] = message[1];
  return 1;
});

EM_JS(void, web_page_toggle_fullscreen, (), {
  if (Module['toggleFullscreen']) Module['toggleFullscreen']();
});

EM_JS(int, web_viewport_width, (), { return window.innerWidth; });
EM_JS(int, web_viewport_height, (), { return window.innerHeight; });

int client_width = 0;
int client_height = 0;

bool web_create_window(const char* title, uint32_t, int, int, int width, int height) {
  client_width = width;
  client_height = height;
  web_window_create(title, width, height);
  return true;
}

void web_destroy_window() {}
void web_show_window() {}
void web_add_zoom_commands() {}
bool web_peek_message(WindowMessage* message) {
  uint32_t next[2];
  if (web_next_message(next) == 0) return false;
  *message = {next[0], next[1]};
  return true;
}
void web_set_cursor_visible(bool) {}

void web_screen_size(int* width, int* height) {
  *width = web_viewport_width();
  *height = web_viewport_height();
}

void web_adjust_window_size(uint32_t, int*, int*) {}

void web_set_window_pos(int, int, int, int) {}

void web_window_position(int* x, int* y) {
  *x = 0;
  *y = 0;
}

bool web_on_screen(DisplayRect) { return true; }

DisplayRect web_client_rect() { return {0, 0, client_width, client_height}; }

void web_toggle_fullscreen() { web_page_toggle_fullscreen(); }

// The page scales the canvas in full screen too: the picture is always drawn at its own size.
bool web_fullscreen() { return false; }
void web_set_screen_saver(bool) {}
void web_sleep(int) {}

}  // namespace

const WindowSystem window_system_web = {
    "web",
    web_create_window,
    web_destroy_window,
    web_show_window,
    web_add_zoom_commands,
    web_peek_message,
    web_set_cursor_visible,
    web_screen_size,
    web_adjust_window_size,
    web_set_window_pos,
    web_window_position,
    web_on_screen,
    web_client_rect,
    web_toggle_fullscreen,
    web_fullscreen,
    web_set_screen_saver,
    web_sleep,
};
