#include "driver/demo_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "driver/startup.h"
#include "image/png_fixture.h"
#include "platform/demo_clock.h"
#include "platform/fullscreen/display_fullscreen.h"
#include "platform/windowed/display_windowed.h"
#include "tests/platform/display_test_support.h"
#include "tests/script/show_fixture.h"

using namespace display_test;

namespace {

// A run from the folder that holds data/, as from a build tree.
const ShowPaths BESIDE_DATA = {DATA_ROOT, TIMING_LOG, ""};

// A clock that moves on by half a second at every reading.
int64_t half_second_ticks = 0;
int64_t half_second_reader() { return half_second_ticks += 500'000'000; }

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A working directory holding a copy of the generated data tree, its intro picture replaced
// by one of the given size (width 0: no intro picture at all).
std::filesystem::path show_dir(const std::string& name, int width, int height) {
  const std::filesystem::path dir = temp_dir(name);
  std::filesystem::copy(TOLVEK_TEST_TREE, dir / "data", std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir / DATA_ROOT / INTRO_PICTURE);
  if (width > 0) {
    const png_fixture::Layout layout = {"intro", PNG_COLOR_TYPE_RGB, 8, false, false, width,
                                        height};
    EXPECT_TRUE(png_fixture::write_png((dir / DATA_ROOT / INTRO_PICTURE).string(), layout));
  }
  return dir;
}

// The whole start-up needs the data tree that the test run generates first.
bool have_data_tree() { return std::filesystem::is_directory(TOLVEK_TEST_TREE); }

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    clock_install_reader(half_second_reader);
  }
  void TearDown() override {
    windowed::close_display();
    clock_install_reader(nullptr);
  }
};

// The loop runs the show until the demo time reaches 243 s, the last pass at 243.0 itself,
// which draws nothing and leaves the closing picture of the pass before; each pass presents
// the composed frame letterboxed, and several key presses in one frame make one mark, holding
// the time of the frame that recorded it.
TEST_F(FrameLoop, RunsToTheEndOfTheShowAndRecordsOneMarkPerFrame) {
  REQUIRE_SHOW_DATA();
  ASSERT_EQ(windowed::open_display("tolvek", WIDTH, HEIGHT), 1);
  for (int i = 0; i < 3; ++i) scripted_window_post(MSG_KEYDOWN, i == 1 ? VK_UP : VK_SPACE);
  clock_start();
  run_frame_loop(windowed::display_layer);

  EXPECT_EQ(demo_clock.time, 243.0f);
  EXPECT_EQ(clock_counters.updates, 486);
  EXPECT_EQ(memory_display_record().presented, 486);
  ASSERT_EQ(time_marks.count, 1);
  EXPECT_EQ(time_marks.times[0], 1.0f);  // keys handled in pass 1, recorded in pass 2
  EXPECT_EQ(mark_requested, 0);

  const Image& closing = pictures[PIC_ANSI2];
  for (int i = 0; i < back_image.count; ++i) {
    ASSERT_EQ(back_image.pixels[i] & 0x00FFFFFF, closing.pixels[i] & 0x00FFFFFF) << i;
  }

  const std::vector<uint8_t>& frame = memory_display_record().last_frame;
  ASSERT_EQ(frame.size(), size_t(WIDTH) * HEIGHT * 4);
  for (int y = 0; y < HEIGHT; ++y) {
    const bool band = y < 48 || y >= 336;
    const uint8_t* expected =
        reinterpret_cast<const uint8_t*>(back_image.pixels + (y - 48) * WIDTH);
    const uint8_t* row = &frame[size_t(y) * WIDTH * 4];
    for (int x = 0; x < WIDTH * 4; ++x) {
      if (x % 4 == 3) continue;  // the converter leaves the alpha byte out
      ASSERT_EQ(row[x], band ? 0 : expected[x]) << "row " << y << ", byte " << x;
    }
  }
}

TEST(TimeMarks, MarksPastTheLastSlotAreIgnored) {
  time_marks = TimeMarks{};
  for (int i = 0; i < MAX_TIME_MARKS + 10; ++i) {
    mark_requested = 1;
    record_time_mark(float(i), i + 0.5, i - 0.25);
    EXPECT_EQ(mark_requested, 0);
  }
  EXPECT_EQ(time_marks.count, MAX_TIME_MARKS);
  EXPECT_EQ(time_marks.times[MAX_TIME_MARKS - 1], float(MAX_TIME_MARKS - 1));
  EXPECT_EQ(time_marks.music_times[MAX_TIME_MARKS - 1], MAX_TIME_MARKS - 0.5);
  EXPECT_EQ(time_marks.heard_times[MAX_TIME_MARKS - 1], MAX_TIME_MARKS - 1.25);
}

TEST(DemoMain, DisplayFailurePrintsTheErrorAndReturnsOne) {
  for (const DisplayLayer* layer : {&fullscreen::display_layer, &windowed::display_layer}) {
    MemoryDisplayConfig config;
    config.create_fails = true;
    reset(config);
    testing::internal::CaptureStdout();
    EXPECT_EQ(demo_main(*layer, BESIDE_DATA), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error initializing display!\n");
  }
  MemoryDisplayConfig palettised;
  palettised.forced_format = PixelFormat{0, 8, 0, 0, 0};
  reset(palettised);
  testing::internal::CaptureStdout();
  EXPECT_EQ(demo_main(fullscreen::display_layer, BESIDE_DATA), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error initializing display!\n");
  // The mode it had switched to is given back before the program leaves.
  EXPECT_EQ(memory_display_record().mode_bits, 0);
}

// The whole run, in both programs' display layers: the show ends by itself with code 0 and a
// full log; Escape waiting in the queue during loading quits at the intro frame, before the
// clock ever ran.
TEST(DemoMain, EndsWithCodeZeroAndWritesTheLog) {
  struct Case {
    const DisplayLayer* layer;
    bool escape;
    const char* log_line;
  } cases[] = {{&windowed::display_layer, false, "clock updates: 486\n"},
               {&fullscreen::display_layer, false, "clock updates: 486\n"},
               {&windowed::display_layer, true, "clock updates: 0\n"}};
  if (!have_data_tree()) GTEST_SKIP() << "no data tree at " << TOLVEK_TEST_TREE << " (run ctest)";
  for (const Case& c : cases) {
    const std::filesystem::path dir = show_dir("demo_main_end", 512, 288);
    EXPECT_EXIT(
        {
          if (chdir(dir.c_str()) != 0) std::abort();
          setenv("SDL_AUDIODRIVER", "dummy", 1);
          reset();
          clock_counters = ClockCounters{};  // as in a freshly started program
          if (c.escape) scripted_window_post(MSG_KEYDOWN, VK_ESCAPE);
          clock_install_reader(half_second_reader);
          demo_main(*c.layer, BESIDE_DATA);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_NE(read_text(dir / TIMING_LOG).find(c.log_line), std::string::npos);
    std::filesystem::remove_all(dir);
  }
}

// A missing intro picture, or one of another size than the work area it is copied into, ends
// the start-up with one line naming the file, and exit code 1; the full screen is given back.
TEST(DemoMain, BadIntroPictureEndsWithCodeOne) {
  struct Case {
    int width, height;  // 0: no file
    const char* message;
  } cases[] = {
      {0, 0, "data/images/introscreen.png: "},
      {513, 288, "data/images/introscreen.png: is 513x288, needs 512x288"},
      {512, 289, "data/images/introscreen.png: is 512x289, needs 512x288"},
  };
  if (!have_data_tree()) GTEST_SKIP() << "no data tree at " << TOLVEK_TEST_TREE << " (run ctest)";
  for (const Case& c : cases) {
    const std::filesystem::path dir = show_dir("demo_main_intro", c.width, c.height);
    EXPECT_EXIT(
        {
          if (chdir(dir.c_str()) != 0) std::abort();
          reset();
          // Runs after the program's own exit handlers.
          std::atexit([] {
            std::fprintf(stderr, "\nscreen: mode %d\n", memory_display_record().mode_bits);
          });
          demo_main(fullscreen::display_layer, BESIDE_DATA);
        },
        testing::ExitedWithCode(1), std::string(c.message) + ".*\nscreen: mode 0\n");
    EXPECT_FALSE(std::filesystem::exists(dir / TIMING_LOG));
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
