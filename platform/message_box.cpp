/*
 * Shows a modal SDL error box when SDL's video is initialised, and otherwise writes one line to
 * standard error.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include "core/error_report.h"

void show_error_box(const char* caption, const char* text, const char* subject) {
  // A failed box also falls through to the standard-error line, so the message is never lost.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0) {
    return;
  }
  write_error_line(caption, text, subject);
}
