#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

void show_error_box(const char* caption, const char* text, const char* subject) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0) {
    return;
  }
  // Texts written for a box may end in a line break ("%s\n"); the line carries one of its own.
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s: %s\n", subject != nullptr ? subject : caption, line.c_str());
}
