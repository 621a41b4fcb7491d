// demo_render run as a person runs it: the whole show on its fixed-step clock, to the end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/gtex_png.h"

namespace fs = std::filesystem;

namespace {

// The show played from 0 at two frames a second; the frames of its last three seconds are
// written, and the last one, at 242.5 s, is the closing picture "images/ansi2.png" itself.
TEST(DemoRender, WholeShowEndsOnTheClosingPicture) {
  if (!fs::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree (run ctest)";
  const fs::path out = fs::temp_directory_path() / ("tolvek_render_" + std::to_string(getpid()));
  fs::remove_all(out);
  const std::string command = std::string(TOLVEK_DEMO_RENDER) + " --data " + TOLVEK_TEST_TREE +
                              " --fps 2 --from 240 --to 243 -o " + out.string() + " >/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_FALSE(fs::exists(out / "frame_000006.png"));  // 243 s itself is past the show
  PngResult last = gtex_decode_png((out / "frame_000005.png").c_str());
  PngResult closing =
      gtex_decode_png((fs::path(TOLVEK_TEST_TREE) / "images/ansi2.png").c_str());
  ASSERT_EQ(last.error, "");
  ASSERT_EQ(closing.error, "");
  ASSERT_EQ(last.image.count, closing.image.count);
  for (int i = 0; i < last.image.count; ++i) {
    ASSERT_EQ(last.image.pixels[i] & 0x00FFFFFF, closing.image.pixels[i] & 0x00FFFFFF) << i;
  }
  gtex_free(last.image);
  gtex_free(closing.image);
  fs::remove_all(out);
}

}  // namespace
