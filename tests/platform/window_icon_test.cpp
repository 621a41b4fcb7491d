#include "platform/window_icon.h"

#include <gtest/gtest.h>

namespace {

uint32_t alpha(uint32_t pixel) { return pixel >> 24; }

// The tile fills the icon but for its rounded corners; the moon sits opaque near the middle.
TEST(WindowIcon, OpaqueTileWithTransparentRoundedCorners) {
  for (int size : {16, 32, 64}) {
    SCOPED_TRACE(size);
    const std::vector<uint32_t> icon = window_icon(size);
    ASSERT_EQ(icon.size(), size_t(size) * size);
    for (int corner : {0, size - 1, size * (size - 1), size * size - 1}) {
      EXPECT_EQ(alpha(icon[corner]), 0u);
    }
    EXPECT_EQ(alpha(icon[size / 2 * size + 1]), 255u);  // the tile's left edge, halfway down
    const uint32_t moon = icon[size * 27 / 64 * size + size * 35 / 64];
    EXPECT_EQ(alpha(moon), 255u);
    EXPECT_GT((moon >> 16) & 0xFF, 180u);  // pale
  }
}

}  // namespace
