#include "platform/windowed/display_windowed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/display_library_memory.h"
#include "platform/window_system_scripted.h"
#include "tests/platform/display_test_support.h"

using namespace display_test;

namespace {

// A 1023 x 768 screen (odd, so centring a window larger than it rounds toward minus infinity)
// and a frame of 8 + 8 pixels beside and 31 + 8 above and below the client area.
ScriptedWindow desktop() {
  ScriptedWindow window;
  window.screen_width = 1023;
  window.frame_width = 16;
  window.frame_height = 39;
  return window;
}

class Windowed : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    windowed::remember_window_in("");
    windowed::close_display();
  }

  void open(const MemoryDisplayConfig& config = {}, const ScriptedWindow& window = desktop()) {
    reset(config, window);
    ASSERT_EQ(windowed::open_display("tolvek", WIDTH, HEIGHT), 1);
  }
};

void expect_placement(int x, int y, int width, int height) {
  const ScriptedWindow& window = scripted_window();
  EXPECT_EQ(window.x, x);
  EXPECT_EQ(window.y, y);
  EXPECT_EQ(window.width, width);
  EXPECT_EQ(window.height, height);
}

void expect_rect(DisplayRect rect, DisplayRect expected) {
  EXPECT_EQ(rect.left, expected.left);
  EXPECT_EQ(rect.top, expected.top);
  EXPECT_EQ(rect.right, expected.right);
  EXPECT_EQ(rect.bottom, expected.bottom);
}

// No mode is set: the desktop's own format decides the converter.
TEST_F(Windowed, DesktopFormatChoosesTheConverter) {
  struct Case {
    PixelFormat format;
    PixelConverter converter;
  } cases[] = {
      {{PIXEL_FORMAT_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF}, convert_copy32},
      {{PIXEL_FORMAT_RGB, 24, 0x0000FF, 0x00FF00, 0xFF0000},
       select_pixel_converter(24, 0x0000FF, 0x00FF00, 0xFF0000)},  // pack 24 swapped
      {{PIXEL_FORMAT_RGB, 16, 0xF800, 0x07E0, 0x001F}, convert_565_sse2},
      {{PIXEL_FORMAT_RGB, 16, 0x7C00, 0x03E0, 0x001F}, convert_555_sse2},
      {{0, 8, 0, 0, 0}, nullptr},  // palettised desktop
      {{PIXEL_FORMAT_RGB, 16, 0xF000, 0x0F00, 0x00F0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.format.bits << " bits, red " << std::hex << c.format.red_mask);
    MemoryDisplayConfig config;
    config.desktop_format = c.format;
    reset(config, desktop());
    EXPECT_EQ(windowed::open_display("tolvek", WIDTH, HEIGHT), c.converter != nullptr ? 1 : 0);
    EXPECT_EQ(windowed::chosen_converter(), c.converter);
    EXPECT_EQ(memory_display_record().mode_bits, 0);
    windowed::close_display();
    EXPECT_EQ(memory_display_record().live_surfaces, 0);
    EXPECT_FALSE(scripted_window().exists);
  }
}

// Outer size = client 512 x 384 plus the frame, centred; shown with its zoom commands.
TEST_F(Windowed, OpensACentredFramedWindow) {
  open();
  const ScriptedWindow& window = scripted_window();
  EXPECT_EQ(window.style, STYLE_OVERLAPPED);
  EXPECT_TRUE(window.shown);
  EXPECT_TRUE(window.zoom_commands);
  EXPECT_EQ(window.width, 528);
  EXPECT_EQ(window.height, 423);
  EXPECT_EQ(window.x, (1023 - 528) >> 1);
  EXPECT_EQ(window.y, (768 - 423) >> 1);
  EXPECT_FALSE(window.screen_saver);
  EXPECT_EQ(memory_display_record().cooperative_level, COOP_NORMAL);
  windowed::close_display();
  EXPECT_TRUE(window.screen_saver);
}

// The factor multiplies the outer size; the window stays centred, partly off screen.
TEST_F(Windowed, ZoomCommandsResizeTheOuterWindowCentred) {
  open();
  struct Case {
    uint32_t command;
    int x, y, width, height;
  } cases[] = {
      {ZOOM_2X2, -17, -39, 1056, 846},     // (1023 - 1056) / 2 = -16.5 becomes -17
      {ZOOM_4X4, -545, -462, 2112, 1692},  // -544.5 becomes -545
      {ZOOM_1X1, 247, 172, 528, 423},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(windowed::window_procedure(MSG_SYSCOMMAND, c.command), 0);
    expect_placement(c.x, c.y, c.width, c.height);
  }
  // Other commands keep their default handling; factor 0 would shrink the window to nothing.
  for (uint32_t command : {0xF060u, 0x400u, 0x408u}) {
    windowed::window_procedure(MSG_SYSCOMMAND, command);
    EXPECT_EQ(scripted_window().width, 528);
  }
}

// Every frame goes through the off-screen surface and is stretched over the client area,
// whatever its size and whether or not the window has the focus.
TEST_F(Windowed, PresentBlitsTheFrameOverTheClientArea) {
  MemoryDisplayConfig config;
  config.desktop_format = {PIXEL_FORMAT_RGB, 16, 0xF800, 0x07E0, 0x001F};
  open(config);
  const std::vector<uint32_t> frame = random_frame(5);
  scripted_window_post(MSG_ACTIVATEAPP, 0);
  scripted_window_post(MSG_SYSCOMMAND, ZOOM_2X2);
  EXPECT_EQ(windowed::present_frame(frame.data()), 1);
  const MemoryDisplayRecord& record = memory_display_record();
  EXPECT_EQ(record.presented, 1);
  EXPECT_EQ(record.last_frame, converted(frame, convert_565_sse2, 2));
  EXPECT_EQ(record.last_blit_dst.right, 1056 - 16);
  EXPECT_EQ(record.last_blit_dst.bottom, 846 - 39);
  EXPECT_EQ(scripted_window().sleeps_1ms, 0);
}

// A repaint shows the last converted frame again; before the first frame there is none.
TEST_F(Windowed, PaintRepaintsFromTheLastFrame) {
  open();
  windowed::window_procedure(MSG_PAINT, 0);
  EXPECT_EQ(memory_display_record().presented, 0);
  const std::vector<uint32_t> frame = random_frame(6);
  windowed::present_frame(frame.data());
  windowed::window_procedure(MSG_PAINT, 0);
  EXPECT_EQ(memory_display_record().presented, 2);
  EXPECT_EQ(memory_display_record().last_frame, converted(frame, convert_copy32, 4));
}

TEST_F(Windowed, AFailedLockDropsOneFrameAndTheNextIsShown) {
  MemoryDisplayConfig config;
  config.failing_locks = 1;
  open(config);
  const std::vector<uint32_t> first = random_frame(7), second = random_frame(8);
  EXPECT_EQ(windowed::present_frame(first.data()), 0);
  EXPECT_EQ(memory_display_record().presented, 0);
  EXPECT_EQ(windowed::present_frame(second.data()), 1);
  EXPECT_EQ(memory_display_record().last_frame, converted(second, convert_copy32, 4));
}

TEST_F(Windowed, KeysMarkAndTheCursorStays) {
  open();
  for (uint32_t key : {VK_SPACE, VK_UP}) {
    mark_requested = 0;
    EXPECT_EQ(windowed::window_procedure(MSG_KEYDOWN, key), 0);
    EXPECT_EQ(mark_requested, 1);
  }
  mark_requested = 0;
  windowed::window_procedure(MSG_KEYDOWN, 'X');
  windowed::window_procedure(MSG_SETCURSOR, 0);
  EXPECT_EQ(mark_requested, 0);
  EXPECT_TRUE(scripted_window().cursor_visible);
}

// Alt+Enter (the toggle command) fills the screen with the picture twice its size, centred on
// black, shape kept; a second one brings the window back where it was, stretched over the client
// area again. A zoom key in full screen returns to a window of that zoom.
TEST_F(Windowed, FullScreenKeepsThePictureShapeAndTheWindowComesBack) {
  ScriptedWindow big_screen = desktop();
  big_screen.screen_width = 1280;
  big_screen.screen_height = 1024;
  open({}, big_screen);
  const std::vector<uint32_t> frame = random_frame(10);
  scripted_window_post(MSG_SYSCOMMAND, SC_TOGGLE_FULLSCREEN);
  EXPECT_EQ(windowed::present_frame(frame.data()), 1);
  EXPECT_TRUE(scripted_window().fullscreen);
  expect_placement(0, 0, 1280, 1024);
  expect_rect(memory_display_record().last_blit_dst, {128, 128, 1152, 896});
  EXPECT_EQ(memory_display_record().last_frame, converted(frame, convert_copy32, 4));

  scripted_window_post(MSG_SYSCOMMAND, SC_TOGGLE_FULLSCREEN);
  windowed::present_frame(frame.data());
  EXPECT_FALSE(scripted_window().fullscreen);
  expect_placement((1280 - 528) >> 1, (1024 - 423) >> 1, 528, 423);
  expect_rect(memory_display_record().last_blit_dst, {0, 0, 512, 384});

  windowed::window_procedure(MSG_SYSCOMMAND, SC_TOGGLE_FULLSCREEN);
  windowed::window_procedure(MSG_SYSCOMMAND, ZOOM_2X2);
  EXPECT_FALSE(scripted_window().fullscreen);
  expect_placement((1280 - 1056) >> 1, (1024 - 846) >> 1, 1056, 846);
}

// The window comes back at the zoom and place it was left at, also when it was left in full
// screen; a place no longer on the screen, or a damaged file, gives the centred default.
TEST_F(Windowed, RemembersZoomAndPlaceBetweenRuns) {
  const std::filesystem::path dir = temp_dir("windowed_settings");
  const std::string path = (dir / "tolvek/windowed.conf").string();
  windowed::remember_window_in(path);
  open();
  windowed::window_procedure(MSG_SYSCOMMAND, ZOOM_2X2);
  scripted_window().x = 40;  // moved by the user
  scripted_window().y = 30;
  windowed::window_procedure(MSG_SYSCOMMAND, SC_TOGGLE_FULLSCREEN);
  windowed::close_display();

  open();
  expect_placement(40, 30, 1056, 846);
  windowed::window_procedure(MSG_SYSCOMMAND, ZOOM_4X4);
  scripted_window().x = 1023 - 64;  // just enough left on screen to take hold of
  windowed::close_display();
  open();
  expect_placement(1023 - 64, -462, 2112, 1692);

  scripted_window().x = 1023 - 63;
  windowed::close_display();
  open();
  expect_placement(-545, -462, 2112, 1692);  // centred

  windowed::close_display();
  std::ofstream(path) << "zoom=4\nposition=oops\n";
  open();
  expect_placement(247, 172, 528, 423);
  std::filesystem::remove_all(dir);
}

TEST_F(Windowed, EscapeAndCloseQuitWithCodeZero) {
  const std::filesystem::path dir = temp_dir("windowed_quit");
  for (const WindowMessage quit :
       {WindowMessage{MSG_KEYDOWN, VK_ESCAPE}, WindowMessage{MSG_CLOSE, 0}}) {
    open();
    quit_setup({nullptr, [] {
                  windowed::close_display();
                  std::fprintf(stderr, "closed: window %d\n", int(scripted_window().exists));
                }});
    EXPECT_EXIT(
        {
          if (chdir(dir.c_str()) != 0) std::abort();
          scripted_window_post(quit.message, quit.wparam);
          windowed::present_frame(random_frame(9).data());
        },
        testing::ExitedWithCode(0), "closed: window 0");
    windowed::close_display();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
