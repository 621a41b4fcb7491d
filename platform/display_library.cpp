/*
 * Keeps the backend that display_library_load hands out, chosen by build unless another is
 * installed, and the latest failure reason a backend recorded.
 */
#include "platform/display_library.h"

#include <cstdio>

namespace {
#ifdef __EMSCRIPTEN__
const DisplayLibrary* installed_library = &display_library_web;
#else
const DisplayLibrary* installed_library = &display_library_sdl;
#endif
char failure_reason[256] = "";
}  // namespace

const char* display_failure() { return failure_reason; }

void display_failure_set(const char* reason) {
  // A reason longer than 255 characters is cut short, and the buffer always stays terminated.
  std::snprintf(failure_reason, sizeof failure_reason, "%s", reason);
}

const DisplayLibrary& display_library_load() { return *installed_library; }

void display_library_install(const DisplayLibrary& library) { installed_library = &library; }
