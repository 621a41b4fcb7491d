/*
 * Keeps the window settings in a small key=value text file. window_settings_path picks the file
 * from the environment, window_settings_read turns it into a WindowSettings through parse_line and
 * its helpers, and window_settings_write puts one back. Reading treats the file as a whole: one
 * bad line, or an oversized file, gives the defaults rather than a partial result.
 */
#include "platform/window_settings.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// Larger files are not ours.
constexpr std::streamsize MAX_FILE_BYTES = 4096;

// Positions beyond this are damage, not a desktop.
constexpr int MAX_COORDINATE = 1 << 20;

// Succeeds only when the whole text is one number: "2 ", "", "+2" and values too large for int all
// fail.
bool parse_int(std::string_view text, int* value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, *value);
  return error == std::errc() && last == end;
}

// Splits at the first comma, so "120,80" gives x 120 and y 80, while "1,2,3" fails because "2,3"
// is not a number.
bool parse_position(std::string_view text, WindowSettings* settings) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos || !parse_int(text.substr(0, comma), &settings->x) ||
      !parse_int(text.substr(comma + 1), &settings->y)) {
    return false;
  }
  settings->has_position = true;
  return std::abs(settings->x) <= MAX_COORDINATE && std::abs(settings->y) <= MAX_COORDINATE;
}

// One "key=value" line into `settings`; false when the line is damaged.
bool parse_line(std::string_view line, WindowSettings* settings) {
  // Lines without '=' are damaged. A key given twice keeps the later value.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
  if (key == "zoom") {
    return parse_int(value, &settings->zoom) &&
           (settings->zoom == 1 || settings->zoom == 2 || settings->zoom == 4);
  }
  if (key == "position") return parse_position(value, settings);
  return false;
}

}  // namespace

// Example: with XDG_CONFIG_HOME unset or relative and HOME=/home/u, the result is
// /home/u/.config/tolvek/windowed.conf.
std::string window_settings_path(const char* xdg_config_home, const char* home) {
  std::string folder;
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    folder = xdg_config_home;
  } else if (home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return folder + "/tolvek/windowed.conf";
}

std::string window_settings_path() {
  return window_settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

WindowSettings window_settings_read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  // Reads one byte past the limit so that a file of exactly MAX_FILE_BYTES passes, while one of
  // 4097 bytes or more gives the defaults.
  std::string text(MAX_FILE_BYTES + 1, '\0');
  file.read(text.data(), MAX_FILE_BYTES + 1);
  if (file.gcount() > MAX_FILE_BYTES) return {};
  text.resize(static_cast<size_t>(file.gcount()));

  WindowSettings settings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // written on another system
    if (line.empty() || line[0] == '#') continue;
    if (!parse_line(line, &settings)) return {};
  }
  return settings;
}

bool window_settings_write(const std::string& path, const WindowSettings& settings) {
  if (path.empty()) return false;
  const std::filesystem::path target(path);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return false;
  // The text goes to a side file first and only a complete one is renamed over the target. On any
  // failure the side file is removed and the target is left as it was.
  const std::filesystem::path scratch = target.string() + ".new";
  {
    std::ofstream file(scratch, std::ios::trunc);
    file << "# tolvek: the window as it was left\n";
    file << "zoom=" << settings.zoom << "\n";
    if (settings.has_position) file << "position=" << settings.x << "," << settings.y << "\n";
    file.flush();
    if (!file) {
      std::filesystem::remove(scratch, error);
      return false;
    }
  }
  std::filesystem::rename(scratch, target, error);
  if (!error) return true;
  std::filesystem::remove(scratch, error);
  return false;
}
