/*
 * Reads the arguments of a program that knows only --calm and --help, one at a time in order; the
 * first unknown one ends the process with code 1, so any arguments after it are never looked at.
 */
#include "driver/program_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/hand_on.h"

namespace {

constexpr const char* USAGE = R"(usage: %s [--calm]
Plays the show from the folder that holds data/.

  --calm   limits flashing: a frame that would make more than 3 flashes within one second
           is blended towards the frame before it
  --help   this text
)";

const char* program_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

void read_program_options(int argc, char** argv) {
  // With argc 0 the name falls back to "tolvek"; otherwise "./build/tolvek" prints as "tolvek".
  const char* name = program_name(argc > 0 ? argv[0] : "tolvek");
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--calm") == 0) {
      calm_start();
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(USAGE, name);
      std::exit(0);
    } else {
      std::fprintf(stderr, "%s: unknown argument '%s' (%s --help lists them)\n", name, argv[i],
                   name);
      std::exit(1);
    }
  }
}
