#include "platform/fullscreen/display_fullscreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/display_library_memory.h"
#include "platform/window_system_scripted.h"
#include "tests/platform/display_test_support.h"

using namespace display_test;

namespace {

class Fullscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    fullscreen::active = 0;
  }
  void TearDown() override { fullscreen::close_display(); }

  // Opens on a display with `config`, and gives the program the focus.
  void open(const MemoryDisplayConfig& config = {}) {
    reset(config);
    ASSERT_EQ(fullscreen::open_display("tolvek", WIDTH, HEIGHT), 1);
    fullscreen::window_procedure(MSG_ACTIVATEAPP, 1);
  }
};

// Which depths the screen accepts decides the depth and the converter: the deepest wins.
struct DepthCase {
  std::vector<int> depths;
  int mode_bits;
  PixelConverter converter;
};

TEST_F(Fullscreen, TakesTheDeepestAcceptedDepthAndItsConverter) {
  const DepthCase cases[] = {
      {{32, 24, 16}, 32, convert_copy32},
      // 32 refused, 24 accepted: pack 24 (its SSSE3 or SSE2 version, as the processor allows)
      {{24, 16}, 24, select_pixel_converter(24, 0xFF0000, 0x00FF00, 0x0000FF)},
      {{16}, 16, convert_565_sse2},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.mode_bits);
    MemoryDisplayConfig config;
    config.depths = c.depths;
    reset(config);
    ASSERT_EQ(fullscreen::open_display("tolvek", WIDTH, HEIGHT), 1);
    EXPECT_EQ(memory_display_record().mode_bits, c.mode_bits);
    EXPECT_EQ(fullscreen::chosen_converter(), c.converter);
    EXPECT_EQ(memory_display_record().chain_back_buffers, 2);
    fullscreen::close_display();
  }
}

// Every way the display can fall short makes open_display answer 0.
TEST_F(Fullscreen, RefusesDisplaysItCannotUse) {
  const PixelFormat palettised = {0, 8, 0, 0, 0};
  const PixelFormat odd_masks = {PIXEL_FORMAT_RGB, 32, 0x00FF00, 0xFF0000, 0x0000FF};
  const PixelFormat wide_555 = {PIXEL_FORMAT_RGB, 32, 0x7C00, 0x03E0, 0x001F};
  struct Case {
    const char* name;
    MemoryDisplayConfig config;
  } cases[] = {
      {"no display", {}}, {"no depth accepted", {}}, {"no flipping chain", {}},
      {"palettised", {}}, {"unknown masks", {}},     {"masks of another depth", {}},
  };
  cases[0].config.create_fails = true;
  cases[1].config.depths = {8, 15};
  cases[2].config.max_back_buffers = 0;
  cases[3].config.forced_format = palettised;
  cases[4].config.forced_format = odd_masks;
  cases[5].config.forced_format = wide_555;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset(c.config);
    EXPECT_EQ(fullscreen::open_display("tolvek", WIDTH, HEIGHT), 0);
    EXPECT_EQ(fullscreen::chosen_converter(), nullptr);
    // Safe whatever open_display obtained: the desktop comes back, the screen saver too.
    fullscreen::close_display();
    EXPECT_EQ(memory_display_record().mode_bits, 0);
    EXPECT_EQ(memory_display_record().live_surfaces, 0);
    EXPECT_FALSE(scripted_window().exists);
    EXPECT_TRUE(scripted_window().screen_saver);
  }
}

TEST_F(Fullscreen, OneBackBufferIsEnough) {
  MemoryDisplayConfig config;
  config.max_back_buffers = 1;
  open(config);
  EXPECT_EQ(memory_display_record().chain_back_buffers, 1);
}

TEST_F(Fullscreen, OpenTakesTheScreenAndCloseGivesItBack) {
  open();
  const ScriptedWindow& window = scripted_window();
  EXPECT_EQ(window.title, "tolvek");
  EXPECT_EQ(window.style, STYLE_POPUP);
  EXPECT_FALSE(window.screen_saver);
  EXPECT_EQ(memory_display_record().cooperative_level, COOP_EXCLUSIVE_FULLSCREEN);
  fullscreen::close_display();
  EXPECT_TRUE(window.screen_saver);
  EXPECT_FALSE(window.exists);
  EXPECT_EQ(memory_display_record().mode_bits, 0);
  EXPECT_EQ(memory_display_record().cooperative_level, COOP_NORMAL);
  EXPECT_EQ(memory_display_record().live_surfaces, 0);
  EXPECT_TRUE(memory_display_record().released);
}

// Rows land at the pitch the lock reports (the memory surfaces pad every row), in the format
// of the mode, and the flip shows them.
TEST_F(Fullscreen, PresentConvertsEveryRowAtThePitch) {
  for (int bits : {32, 24, 16}) {
    SCOPED_TRACE(bits);
    MemoryDisplayConfig config;
    config.depths = {bits};
    open(config);
    const std::vector<uint32_t> frame = random_frame(bits);
    EXPECT_EQ(fullscreen::present_frame(frame.data()), 1);
    EXPECT_EQ(memory_display_record().presented, 1);
    EXPECT_EQ(memory_display_record().last_frame,
              converted(frame, fullscreen::chosen_converter(), bits / 8));
    fullscreen::close_display();
  }
}

TEST_F(Fullscreen, AFailedLockDropsOneFrameAndTheNextIsShown) {
  MemoryDisplayConfig config;
  config.failing_locks = 1;
  open(config);
  const std::vector<uint32_t> first = random_frame(1), second = random_frame(2);
  EXPECT_EQ(fullscreen::present_frame(first.data()), 0);
  EXPECT_EQ(memory_display_record().presented, 0);
  EXPECT_EQ(fullscreen::present_frame(second.data()), 1);
  EXPECT_EQ(memory_display_record().presented, 1);
  EXPECT_EQ(memory_display_record().last_frame, converted(second, convert_copy32, 4));
}

// In the background the frame is not drawn, but messages are still handled (so the show can
// be quit or marked) and each pass sleeps 1 ms.
TEST_F(Fullscreen, InTheBackgroundOnlyMessagesAndASleep) {
  open();
  const std::vector<uint32_t> frame = random_frame(3);
  scripted_window_post(MSG_ACTIVATEAPP, 0);
  scripted_window_post(MSG_KEYDOWN, VK_SPACE);
  EXPECT_EQ(fullscreen::present_frame(frame.data()), 1);
  EXPECT_EQ(fullscreen::active, 0);
  EXPECT_EQ(mark_requested, 1);
  EXPECT_EQ(memory_display_record().presented, 0);
  EXPECT_EQ(scripted_window().sleeps_1ms, 1);
  scripted_window_post(MSG_ACTIVATEAPP, 1);
  EXPECT_EQ(fullscreen::present_frame(frame.data()), 1);
  EXPECT_EQ(memory_display_record().presented, 1);
  EXPECT_EQ(scripted_window().sleeps_1ms, 1);
}

TEST_F(Fullscreen, WindowProcedureMarksHidesTheCursorAndSwallowsOtherInput) {
  open();
  struct Case {
    uint32_t message, wparam;
    int mark;
  } cases[] = {
      {MSG_KEYDOWN, VK_SPACE, 1}, {MSG_KEYDOWN, VK_UP, 1},       {MSG_KEYDOWN, 'A', 0},
      {MSG_KEYDOWN, '1', 0},      {MSG_MOUSEMOVE, 0, 0},         {MSG_LBUTTONDOWN, 0, 0},
      {MSG_RBUTTONDOWN, 0, 0},    {MSG_SYSCOMMAND, ZOOM_2X2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wparam);
    mark_requested = 0;
    EXPECT_EQ(fullscreen::window_procedure(c.message, c.wparam), 0);
    EXPECT_EQ(mark_requested, c.mark);
  }
  EXPECT_EQ(scripted_window().width, 0);  // no zoom in the full-screen program
  EXPECT_TRUE(scripted_window().cursor_visible);
  fullscreen::window_procedure(MSG_SETCURSOR, 0);
  EXPECT_FALSE(scripted_window().cursor_visible);
}

// Alt+Enter and F11 reach the default procedure, which switches the window system between full
// screen and a window; the show is neither marked nor stopped.
TEST_F(Fullscreen, ToggleCommandGoesToTheWindowSystem) {
  open();
  for (bool fullscreen : {true, false}) {
    EXPECT_EQ(fullscreen::window_procedure(MSG_SYSCOMMAND, SC_TOGGLE_FULLSCREEN), 0);
    EXPECT_EQ(scripted_window().fullscreen, fullscreen);
  }
  EXPECT_EQ(mark_requested, 0);
  EXPECT_EQ(fullscreen::active, 1);
}

// Escape and a close end the process with code 0 through the quit sequence, which restores
// the display and leaves the timing log in the working directory.
TEST_F(Fullscreen, EscapeAndCloseQuitWithCodeZero) {
  const std::filesystem::path dir = temp_dir("fullscreen_quit");
  for (const WindowMessage quit :
       {WindowMessage{MSG_KEYDOWN, VK_ESCAPE}, WindowMessage{MSG_CLOSE, 0}}) {
    std::filesystem::remove(dir / TIMING_LOG);
    open();
    // The child reports what closing left behind; the quit sequence must run it before exit.
    quit_setup({nullptr, [] {
                  fullscreen::close_display();
                  std::fprintf(stderr, "closed: saver %d mode %d\n",
                               int(scripted_window().screen_saver),
                               memory_display_record().mode_bits);
                }});
    EXPECT_EXIT(
        {
          if (chdir(dir.c_str()) != 0) std::abort();
          scripted_window_post(quit.message, quit.wparam);
          fullscreen::present_frame(random_frame(4).data());
        },
        testing::ExitedWithCode(0), "closed: saver 1 mode 0");
    EXPECT_TRUE(std::filesystem::exists(dir / TIMING_LOG));
    fullscreen::close_display();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
