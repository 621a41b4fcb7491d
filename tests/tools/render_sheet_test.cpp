// The contact sheet's choice of frames: each block's main content lies inside the block, and a
// frame of the whole-show sheet is labelled with the block drawn on top.
#include "tools/render/render_sheet.h"

#include <gtest/gtest.h>

#include "script/timeline.h"

namespace {

TEST(RenderSheet, EachBlocksFrameLiesInsideItsInterval) {
  for (const TimelineBlock& block : timeline_blocks()) {
    const double t = sheet_time(block.number);
    EXPECT_GE(t, block.start + 0.1) << "block " << block.number;
    EXPECT_LT(t, block.end - 0.1) << "block " << block.number;
  }
}

TEST(RenderSheet, LabelsNameTheBlockOnTop) {
  struct Case {
    double time;
    int block;
  } cases[] = {
      {0.0, 1},    {17.99, 1},  {18.0, 2},   {80.0, 6},   {120.0, 8}, {128.0, 9},
      {142.0, 11}, {144.5, 12}, {190.0, 18}, {230.0, 21}, {243.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(top_block(c.time), c.block) << c.time;
}

}  // namespace
