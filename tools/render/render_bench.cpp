/*
 * Times a fixed-step run of the show, block by block of the timeline. It first takes a baseline
 * (the median time of copying one frame with memcpy), then renders the frames before the range
 * with `render_history` so the measured frames start from the right state. Each frame is then
 * timed three ways: wall time and this thread's processor time of `render_scene`, and wall time of
 * `hand_on_frame`. Each time is appended to the lists of every block that holds the frame.
 * Afterwards each block's lists are sorted and summarised with `percentile`, as a table or as CSV.
 */
#include "tools/render/render_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "driver/hand_on.h"
#include "image/flash_limit.h"
#include "image/gtex.h"
#include "script/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this thread in ms: unlike the wall clock it leaves out the time other
// programs on a shared machine took the processor away.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Median of many copies of one 512x288 frame between two buffers.
double memcpy_frame_ms() {
  std::vector<uint32_t> a(FRAME_WIDTH * FRAME_HEIGHT, 0x00808080), b(a.size());
  // An odd count of 201 copies makes index 100 the exact median, so a slow first copy into cold
  // memory does not move the result.
  std::vector<double> times(201);
  for (double& time : times) {
    const Clock::time_point start = Clock::now();
    std::memcpy(b.data(), a.data(), a.size() * sizeof a[0]);
    // Keeps the copy: the compiler must assume the buffer is read.
    asm volatile("" : : "r"(b.data()) : "memory");
    time = ms_since(start);
  }
  // nth_element only puts the 100th smallest time in place, which is all that is needed here.
  std::nth_element(times.begin(), times.begin() + 100, times.end());
  return times[100];
}

}  // namespace

double percentile(const std::vector<double>& sorted, double fraction) {
  // Nearest rank by truncation: with 200 times, 0.99 gives index 198, and 0.5 gives index 100, the
  // upper of the two middle values; with 50 times, 0.99 gives index 49, the maximum.
  const size_t rank = static_cast<size_t>(fraction * static_cast<double>(sorted.size()));
  return sorted[std::min(rank, sorted.size() - 1)];
}

void render_bench(const FrameRange& range, bool csv) {
  const auto blocks = timeline_blocks();
  const int count = range_frame_count(range);
  std::vector<std::vector<double>> times(blocks.size()), cpu_times(blocks.size()),
      hand_on_times(blocks.size());
  int limited = 0;

  const double memcpy_ms = memcpy_frame_ms();
  const Clock::time_point history_start = Clock::now();
  // The catch-up frames are timed apart from the run, so `run_seconds` covers only the frames of
  // the range; their time is printed only when the range starts after zero.
  render_history(range);
  const double history_seconds = ms_since(history_start) / 1000;
  const Clock::time_point run_start = Clock::now();
  for (int j = 0; j < count; ++j) {
    const double time = range_time(range, j);
    const Clock::time_point start = Clock::now();
    const double cpu_start = thread_cpu_ms();
    render_scene(time);
    const double cpu_ms = thread_cpu_ms() - cpu_start;
    const double ms = ms_since(start);
    const Clock::time_point hand_on_start = Clock::now();
    // The comparison adds 1 for each frame the limiter did not pass at full weight.
    limited += hand_on_frame(time) < FLASH_FULL_WEIGHT;
    const double hand_on_ms = ms_since(hand_on_start);
    for (size_t b = 0; b < blocks.size(); ++b) {
      // A block that holds no frame of the range keeps empty lists and is skipped when printing.
      if (!block_holds(blocks[b], static_cast<float>(time))) continue;
      times[b].push_back(ms);
      cpu_times[b].push_back(cpu_ms);
      hand_on_times[b].push_back(hand_on_ms);
    }
  }
  const double run_seconds = ms_since(run_start) / 1000;

  if (csv) {
    std::printf(
        "block,start,end,frames,median_ms,p99_ms,max_ms,memcpy_ms,median_in_memcpys,"
        "cpu_p99_ms,hand_on_median_ms,hand_on_p99_ms\n");
  } else {
    std::printf(
        "block  interval (s)         frames  median ms   p99 ms   max ms  median/memcpy  cpu p99 "
        "ms  hand-on median ms  p99 ms\n");
  }
  for (size_t b = 0; b < blocks.size(); ++b) {
    std::vector<double>& sorted = times[b];
    if (sorted.empty()) continue;
    // Sorting is required before `percentile`, and it also makes `sorted.back()` the block's
    // maximum.
    std::sort(sorted.begin(), sorted.end());
    const double median = percentile(sorted, 0.5);
    const double p99 = percentile(sorted, 0.99);
    std::sort(cpu_times[b].begin(), cpu_times[b].end());
    const double cpu_p99 = percentile(cpu_times[b], 0.99);
    std::sort(hand_on_times[b].begin(), hand_on_times[b].end());
    const double hand_on_median = percentile(hand_on_times[b], 0.5);
    const double hand_on_p99 = percentile(hand_on_times[b], 0.99);
    const TimelineBlock& block = blocks[b];
    if (csv) {
      std::printf("%d,%g,%g,%zu,%.4f,%.4f,%.4f,%.4f,%.1f,%.4f,%.4f,%.4f\n", block.number,
                  block.start, block.end, sorted.size(), median, p99, sorted.back(), memcpy_ms,
                  median / memcpy_ms, cpu_p99, hand_on_median, hand_on_p99);
    } else {
      char interval[32];
      // Printed half-open, as `block_holds` decides membership by the frame's time.
      std::snprintf(interval, sizeof interval, "[%g, %g)", block.start, block.end);
      std::printf("%5d  %-18s %7zu %10.3f %8.3f %8.3f %14.1f %12.3f %18.3f %7.3f  %s\n",
                  block.number, interval, sorted.size(), median, p99, sorted.back(),
                  median / memcpy_ms, cpu_p99, hand_on_median, hand_on_p99, block.name);
    }
  }
  if (!csv) {
    std::printf("memcpy of one frame: %.4f ms; %d frames at %d fps played in %.2f s", memcpy_ms,
                count, range.fps, run_seconds);
    if (range.start > 0) std::printf(", after %.2f s of the frames before them", history_seconds);
    std::printf("\n");
    if (calm_on()) std::printf("calm: the flash limiter blended %d of the frames\n", limited);
  }
}
