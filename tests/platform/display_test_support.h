// Helpers for the display-layer tests: a fresh memory display and scripted window, a frame of
// seeded pixels, the bytes a converter makes of it, and a temporary working directory.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/rand15.h"
#include "platform/display_library_memory.h"
#include "platform/present.h"
#include "platform/quit.h"
#include "platform/window_system_scripted.h"

namespace display_test {

inline constexpr int WIDTH = 512;
inline constexpr int HEIGHT = 384;

// Installs both test backends with the given configurations and clears the shared flags.
inline void reset(const MemoryDisplayConfig& display = {}, const ScriptedWindow& window = {}) {
  memory_display_reset(display);
  scripted_window_reset(window);
  mark_requested = 0;
  time_marks = TimeMarks{};
  quit_setup({});
}

// A WIDTH x HEIGHT frame of seeded random pixels with random top bytes.
inline std::vector<uint32_t> random_frame(uint32_t seed) {
  srand15(seed);
  std::vector<uint32_t> frame(WIDTH * HEIGHT);
  for (uint32_t& pixel : frame)
    pixel = uint32_t(rand15()) << 17 ^ uint32_t(rand15()) << 2 ^ rand15();
  return frame;
}

// The frame as the screen should hold it: every row through `converter`, rows packed.
inline std::vector<uint8_t> converted(const std::vector<uint32_t>& frame, PixelConverter converter,
                                      int bytes_per_pixel) {
  std::vector<uint8_t> bytes(frame.size() * bytes_per_pixel);
  for (int y = 0; y < HEIGHT; ++y) {
    converter(&frame[y * WIDTH], &bytes[size_t(y) * WIDTH * bytes_per_pixel], WIDTH);
  }
  return bytes;
}

// A fresh empty directory under the system's temporary one.
inline std::filesystem::path temp_dir(const std::string& name) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tolvek_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace display_test
