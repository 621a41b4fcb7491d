#include "platform/picture_fit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  int area_width, area_height;
  DisplayRect expected;
};

// The 512 x 384 picture on screens of common and awkward sizes: whole-number factors wherever
// one fits, centred (odd halves rounded down); a screen smaller than the picture shrinks it to
// the largest size of the same shape.
TEST(PictureFit, LargestWholeFactorCentredElseShrunkInShape) {
  const FitCase cases[] = {
      {512, 384, {0, 0, 512, 384}},          // exactly once
      {1024, 768, {0, 0, 1024, 768}},        // exactly twice
      {1280, 1024, {128, 128, 1152, 896}},   // twice, borders all round
      {1920, 1080, {448, 156, 1472, 924}},   // 1080 / 384 = 2.8: twice
      {2560, 1440, {512, 144, 2048, 1296}},  // three times
      {1023, 768, {255, 192, 767, 576}},     // a pixel short of twice: once, 511 / 2 -> 255
      {3840, 2160, {640, 120, 3200, 2040}},  // five times: 2160 / 384 = 5.6
      {400, 300, {0, 0, 400, 300}},          // smaller, same shape
      {400, 600, {0, 150, 400, 450}},        // smaller and narrow: full width
      {640, 200, {187, 0, 453, 200}},        // smaller and wide: full height, 266 wide
      {0, 768, {0, 0, 0, 0}},                // no area
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area_width << "x" << c.area_height);
    const DisplayRect fit = picture_fit(512, 384, c.area_width, c.area_height);
    EXPECT_EQ(fit.left, c.expected.left);
    EXPECT_EQ(fit.top, c.expected.top);
    EXPECT_EQ(fit.right, c.expected.right);
    EXPECT_EQ(fit.bottom, c.expected.bottom);
  }
}

}  // namespace
