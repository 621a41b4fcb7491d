#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

void show_error_box(const char* caption, const char* text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0) {
    return;
  }
  // Texts written for a box may end in a line break ("%s\n"); the line carries one of its own.
  size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
  std::fprintf(stderr, "%s: %.*s\n", caption, static_cast<int>(length), text);
}
