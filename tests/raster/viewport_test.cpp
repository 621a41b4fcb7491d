/*
 * Checks that set_viewport returns 0, records width, height, their halves and the pixel count, and
 * fills the depth buffer with ZBUFFER_EMPTY. It must exit with code 1 and a message for 0x288 and
 * for 70000x70000.
 */
#include "raster/viewport.h"

#include <gtest/gtest.h>

TEST(Viewport, StoresTheFrameGeometryAndAnEmptyDepthBuffer) {
  ASSERT_EQ(set_viewport(31, 9), 0);
  EXPECT_EQ(viewport.width, 31);
  EXPECT_EQ(viewport.height, 9);
  // Halves are rounded down: 31 / 2 gives 15 and 9 / 2 gives 4.
  EXPECT_EQ(viewport.half_width, 15);
  EXPECT_EQ(viewport.half_height, 4);
  EXPECT_EQ(viewport.pixel_count, 279);
  for (int i = 0; i < 279; ++i) ASSERT_EQ(zbuffer.cells[i], ZBUFFER_EMPTY) << i;

  ASSERT_EQ(set_viewport(512, 288), 0);
  EXPECT_EQ(viewport.half_width, 256);
  EXPECT_EQ(viewport.half_height, 144);
  EXPECT_EQ(viewport.pixel_count, 147456);
  EXPECT_EQ(zbuffer.cells[147455], ZBUFFER_EMPTY);
}

TEST(Viewport, RejectsASizeWithNoPixels) {
  EXPECT_EXIT(set_viewport(0, 288), ::testing::ExitedWithCode(1),
              "set_viewport: invalid frame size 0x288");
  EXPECT_EXIT(set_viewport(70000, 70000), ::testing::ExitedWithCode(1),
              "set_viewport: invalid frame size 70000x70000");
}
