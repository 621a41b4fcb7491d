// The frame queue between the renderer and the encoder thread, and the progress line.
#include "tools/render/render_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tools/render/render_progress.h"

namespace {

// Sends 1000 frames through three slots of 16 words. Each frame must arrive whole (every word
// equal) and in order, so no slot is reused before it is released.
TEST(FrameQueue, HandsEveryFrameOverInOrderThroughFewSlots) {
  FrameQueue queue;
  queue_init(queue, 3, 16);
  std::vector<uint32_t> seen;
  std::thread encoder([&] {
    // A null frame, once the queue is closed and drained, ends the encoder loop.
    while (const uint32_t* frame = queue_next_frame(queue)) {
      for (int i = 1; i < 16; ++i) EXPECT_EQ(frame[i], frame[0]);
      seen.push_back(frame[0]);
      queue_release(queue);
    }
  });
  for (uint32_t n = 0; n < 1000; ++n) {
    uint32_t* slot = queue_free_slot(queue);
    ASSERT_NE(slot, nullptr);
    std::fill(slot, slot + 16, n);
    queue_push(queue);
  }
  queue_close(queue);
  encoder.join();
  ASSERT_EQ(seen.size(), 1000u);
  for (uint32_t n = 0; n < 1000; ++n) ASSERT_EQ(seen[n], n);
}

// Two pushes fill both slots. The encoder takes one frame without releasing it, then stops, so the
// renderer must get null rather than wait for ever.
TEST(FrameQueue, AStoppedEncoderReleasesAWaitingRenderer) {
  FrameQueue queue;
  queue_init(queue, 2, 4);
  for (int n = 0; n < 2; ++n) {
    ASSERT_NE(queue_free_slot(queue), nullptr);
    queue_push(queue);
  }
  // The queue is full: the renderer waits until the encoder gives up.
  std::thread encoder([&] {
    ASSERT_NE(queue_next_frame(queue), nullptr);
    queue_stop(queue);
  });
  EXPECT_EQ(queue_free_slot(queue), nullptr);
  encoder.join();
}

TEST(Progress, TheLineShowsTheBarTheRateAndTheTimeLeft) {
  struct Case {
    int done, total;
    double fps;
    const char* line;
  };
  const Case cases[] = {
      {0, 100, 0.0, "[..............................]   0/100 frames"},
      {50, 100, 5.0, "[###############...............]  50/100 frames  5.0 fps  0:10 left"},
      {4520, 14580, 150.6667,
       "[#########.....................]  4520/14580 frames  150.7 fps  1:07 left"},
      {14580, 14580, 145.8,
       "[##############################] 14580/14580 frames  145.8 fps  0:00 left"},
  };
  // The bar has 30 cells, and the count is padded to the width of the total. Example: 4520 of
  // 14580 fills 9 cells, and 10060 frames left at 150.67 fps is 66.8 s, shown as 1:07. At 0 fps
  // the rate and time left are left out.
  for (const Case& c : cases) EXPECT_EQ(progress_line(c.done, c.total, c.fps), c.line);
}

}  // namespace
