#include "platform/window_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/display_test_support.h"

namespace {

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// XDG_CONFIG_HOME counts only as an absolute path; HOME's .config stands in for it.
TEST(WindowSettings, PathFollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* path;
  } cases[] = {
      {"/cfg", "/home/ann", "/cfg/tolvek/windowed.conf"},
      {nullptr, "/home/ann", "/home/ann/.config/tolvek/windowed.conf"},
      {"", "/home/ann", "/home/ann/.config/tolvek/windowed.conf"},
      {"relative/cfg", "/home/ann", "/home/ann/.config/tolvek/windowed.conf"},
      {nullptr, nullptr, ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)"));
    EXPECT_EQ(window_settings_path(c.xdg, c.home), c.path);
  }
}

// What is written comes back, through a folder made for it; later writes replace the file.
TEST(WindowSettings, WrittenSettingsReadBack) {
  const std::filesystem::path dir = display_test::temp_dir("settings_round_trip");
  const std::string path = (dir / "config/tolvek/windowed.conf").string();
  for (const WindowSettings& settings :
       {WindowSettings{4, true, -545, -462}, WindowSettings{2, true, 40, 30},
        WindowSettings{1, false, 0, 0}}) {
    ASSERT_TRUE(window_settings_write(path, settings));
    const WindowSettings back = window_settings_read(path);
    EXPECT_EQ(back.zoom, settings.zoom);
    EXPECT_EQ(back.has_position, settings.has_position);
    EXPECT_EQ(back.x, settings.x);
    EXPECT_EQ(back.y, settings.y);
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  std::filesystem::remove_all(dir);
}

// Any damage makes the whole file read as the defaults; comments, blank lines, Windows line
// ends and a missing position are fine.
TEST(WindowSettings, DamagedFilesReadAsTheDefaults) {
  struct Case {
    const char* name;
    std::string text;
    int zoom;
    bool has_position;
  } cases[] = {
      {"good", "# kept\n\nzoom=4\r\nposition=-10,20\n", 4, true},
      {"zoom only", "zoom=2", 2, false},
      {"empty", "", 1, false},
      {"zoom 3", "zoom=3\nposition=1,2\n", 1, false},
      {"zoom text", "zoom=two\n", 1, false},
      {"zoom trailing", "zoom=2x\n", 1, false},
      {"position one number", "zoom=2\nposition=12\n", 1, false},
      {"position far away", "zoom=2\nposition=99999999,0\n", 1, false},
      {"unknown key", "zoom=2\nsize=1,1\n", 1, false},
      {"no equals", "zoom 2\n", 1, false},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, false},
      {"oversized", "zoom=2\n# " + std::string(5000, 'x') + "\n", 1, false},
  };
  const std::filesystem::path dir = display_test::temp_dir("settings_damaged");
  const std::filesystem::path path = dir / "windowed.conf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(path, c.text);
    const WindowSettings settings = window_settings_read(path.string());
    EXPECT_EQ(settings.zoom, c.zoom);
    EXPECT_EQ(settings.has_position, c.has_position);
  }
  // Missing, and a folder where the file should be.
  EXPECT_EQ(window_settings_read((dir / "none.conf").string()).zoom, 1);
  EXPECT_EQ(window_settings_read(dir.string()).zoom, 1);
  std::filesystem::remove_all(dir);
}

// A folder that cannot be made (a file stands in its way) or a file that cannot be replaced is
// skipped quietly: nothing thrown, nothing left behind, the old file kept.
TEST(WindowSettings, UnwritablePlacesAreSkipped) {
  const std::filesystem::path dir = display_test::temp_dir("settings_unwritable");
  write_text(dir / "blocker", "a file, not a folder");
  EXPECT_FALSE(window_settings_write((dir / "blocker/tolvek/windowed.conf").string(), {2}));
  EXPECT_FALSE(window_settings_write("", {2}));
  std::filesystem::create_directories(dir / "taken.conf/inside");
  EXPECT_FALSE(window_settings_write((dir / "taken.conf").string(), {2}));
  EXPECT_FALSE(std::filesystem::exists(dir / "taken.conf.new"));
  std::filesystem::remove_all(dir);
}

}  // namespace
