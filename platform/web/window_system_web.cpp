// The window system in the browser: the page's canvas is the window. Its drawing size is the
// client area the window was created with; moving and resizing the window (the zoom) changes
// only the size the page shows it at. The page has no frame, no cursor or screen saver to
// manage, and sends no messages yet (the keys come with the real-time page).
#include <emscripten.h>

#include "platform/window_system.h"

namespace {

EM_JS(void, web_window_create, (const char* title, int width, int height), {
  document.title = UTF8ToString(title);
  Module['canvas'].width = width;
  Module['canvas'].height = height;
});

EM_JS(void, web_window_show_at, (int width, int height), {
  const canvas = Module['canvas'];
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
});

EM_JS(int, web_viewport_width, (), { return window.innerWidth; });
EM_JS(int, web_viewport_height, (), { return window.innerHeight; });

int client_width = 0;
int client_height = 0;

bool web_create_window(const char* title, uint32_t, int, int, int width, int height) {
  client_width = width;
  client_height = height;
  web_window_create(title, width, height);
  web_window_show_at(width, height);
  return true;
}

void web_destroy_window() {}
void web_show_window() {}
void web_add_zoom_commands() {}
bool web_peek_message(WindowMessage*) { return false; }
void web_set_cursor_visible(bool) {}

void web_screen_size(int* width, int* height) {
  *width = web_viewport_width();
  *height = web_viewport_height();
}

void web_adjust_window_size(uint32_t, int*, int*) {}

void web_set_window_pos(int, int, int width, int height) { web_window_show_at(width, height); }

void web_window_position(int* x, int* y) {
  *x = 0;
  *y = 0;
}

bool web_on_screen(DisplayRect) { return true; }

DisplayRect web_client_rect() { return {0, 0, client_width, client_height}; }

void web_toggle_fullscreen() {}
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
