// The windowed program's memory of its window between runs: the zoom factor and the outer
// position, in a small text file under $XDG_CONFIG_HOME/tolvek/ (~/.config/tolvek/ without it).
//
//   # tolvek: the window as it was left
//   zoom=2
//   position=120,80
//
// Remembering is a convenience, never a reason to fail: a missing, unreadable or damaged file
// reads as the defaults, and a file that cannot be written is skipped without a word.
#pragma once

#include <string>

struct WindowSettings {
  int zoom = 1;               // 1, 2 or 4
  bool has_position = false;  // false: centred on the screen
  int x = 0;
  int y = 0;
};

// The settings file for an environment's XDG_CONFIG_HOME and HOME (either may be null): the
// first is used when it is an absolute path, as the XDG rules ask, else HOME's .config; empty
// when neither gives a folder.
std::string window_settings_path(const char* xdg_config_home, const char* home);

// The file for this process's environment.
std::string window_settings_path();

// The settings in the file, or the defaults when it is missing, unreadable or damaged in any
// line (an unknown key, a value out of range, text that is not a number).
WindowSettings window_settings_read(const std::string& path);

// Writes the settings, making the folder if needed; false (and nothing else) when that cannot
// be done. The file is replaced whole, so a run that dies while writing leaves the old one.
bool window_settings_write(const std::string& path, const WindowSettings& settings);
