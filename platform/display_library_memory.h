// The memory display backend: surfaces in memory, with faults a test can ask for, and a record
// of every frame that reached the screen (by flip or by blit).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display_library.h"

struct MemoryDisplayConfig {
  bool create_fails = false;
  // Depths set_display_mode accepts (for any size).
  std::vector<int> depths = {32, 24, 16};
  // The desktop's mode and format (what a normal-level primary surface reports).
  int desktop_width = 1024;
  int desktop_height = 768;
  PixelFormat desktop_format = {PIXEL_FORMAT_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF};
  // Reported by every surface instead of the mode's own format (palettised, odd masks).
  std::optional<PixelFormat> forced_format;
  // Most back buffers a flipping chain may have; 0 refuses flipping chains.
  int max_back_buffers = 2;
  // Extra bytes at the end of every row, so that a pitch taken for a row width shows up.
  int row_padding = 64;
  // How many of the next locks fail.
  int failing_locks = 0;
};

struct MemoryDisplayRecord {
  uint32_t cooperative_level = 0;
  int mode_bits = 0;            // 0: the desktop's mode
  int chain_back_buffers = -1;  // back buffers of the flipping chain created, -1: none
  int presented = 0;            // frames shown by flip or blit
  int lock_failures = 0;
  DisplayRect last_blit_dst;
  PixelFormat format;               // format of the surface last presented
  int width = 0, height = 0;        // its size
  std::vector<uint8_t> last_frame;  // its rows packed without padding
  int live_surfaces = 0;
  bool released = false;
};

// Installs the memory backend with `config` and an empty record.
void memory_display_reset(const MemoryDisplayConfig& config = {});

const MemoryDisplayRecord& memory_display_record();
