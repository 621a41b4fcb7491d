#include "platform/message_box.h"

#include <gtest/gtest.h>

namespace {

// Without SDL's video, as under the tests, the box becomes one line on standard error.
TEST(MessageBox, WithoutADisplayWritesOneLineToStandardError) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"Failed to open avi stream", "Error: Failed to open avi stream\n"},
      {"File not found\n", "Error: File not found\n"},
      {"two\nlines\r\n\n", "Error: two lines\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    show_error_box("Error", c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
  testing::internal::CaptureStderr();
  show_error_box("Error", "File not found\n", "data/music/final.mp3");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "data/music/final.mp3: File not found\n");
}

}  // namespace
