#include "platform/display_library.h"

namespace {
const DisplayLibrary* installed_library = &display_library_sdl;
}

const DisplayLibrary& display_library_load() { return *installed_library; }

void display_library_install(const DisplayLibrary& library) { installed_library = &library; }
