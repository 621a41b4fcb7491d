/*
 * Plays a range on the fixed-step clock and feeds every shown picture to a flash tracker, then
 * prints the stretches over the limit and a verdict. A history loop primes the tracker with the
 * second before the range without recording anything; the range loop commits each frame and passes
 * its general and red counts to follow and its limiter weight to follow_limiter. Stretches are
 * appended as they open, found again through the per-kind open and latest indices, and sorted by
 * start only at the end. The tracker is created before the first frame and freed after print,
 * which still reads its block count.
 */
#include "tools/render/render_flash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "driver/hand_on.h"
#include "image/flash_limit.h"
#include "image/flash_window.h"

namespace {

// One run of frames in which one kind stayed over the limit, spanning from the first to the last
// transition of its windows, in microseconds; print halves transitions to show flashes.
struct Stretch {
  FlashKind kind = FlashKind::General;
  int32_t start_us = 0;
  int32_t end_us = 0;
  int32_t transitions = 0;  // the most in one second
  int32_t area = 0;         // the most blocks one transition covered
};

// Frames the limiter blended, less than a second apart: from the first to after the last.
struct Limited {
  double start = 0;
  double end = 0;
  int frames = 0;
  int lowest_weight = FLASH_FULL_WEIGHT;
};

struct Report {
  FlashTracker tracker;
  std::vector<Stretch> stretches;
  // Both arrays are indexed by the kind's integer value; open is reset whenever that kind's frame
  // falls under the limit, while latest survives so a later window can rejoin it.
  int open[2] = {-1, -1};    // per kind, the stretch running up to the last frame, or -1
  int latest[2] = {-1, -1};  // per kind, the latest stretch, or -1
  std::vector<Limited> limited;
};

// Opens, extends or closes the stretch of `kind` with the frame at `time_us`.
void follow(Report& report, FlashKind kind, const FlashCount& count, int32_t time_us) {
  // References, so that the assignments below update the report's slots for this kind.
  int& open = report.open[static_cast<int>(kind)];
  int& latest = report.latest[static_cast<int>(kind)];
  // A frame under the limit ends the running stretch of its kind but leaves latest, so an
  // overlapping window a moment later continues the same stretch.
  if (count.transitions < FLASH_OVER_TRANSITIONS) {
    open = -1;
    return;
  }
  const FlashWindow window = flash_window(report.tracker, kind, time_us);
  // A second over the limit that shares transitions with the last stretch continues it.
  if (open < 0 && latest >= 0 && report.stretches[latest].end_us >= window.first_us) {
    open = latest;
  }
  if (open < 0) {
    // The new stretch's index is the size before the push, and both open and latest point at it.
    open = latest = static_cast<int>(report.stretches.size());
    report.stretches.push_back(Stretch{kind, window.first_us, window.last_us, 0, 0});
  }
  Stretch& stretch = report.stretches[static_cast<size_t>(open)];
  // The end follows each new window, while transitions and area only ever grow to the largest
  // window seen.
  stretch.end_us = window.last_us;
  stretch.transitions = std::max(stretch.transitions, window.transitions);
  stretch.area = std::max(stretch.area, window.area);
}

// Groups blended frames into runs; a frame at full weight was not changed and is skipped. A frame
// starts a new run when none exists or the last run ended a second or more earlier: a run ending
// at 5.0 s takes a frame at 5.8 s but not one at 6.0 s.
void follow_limiter(Report& report, double time, double step, int weight) {
  if (weight == FLASH_FULL_WEIGHT) return;
  if (report.limited.empty() || report.limited.back().end + 1 <= time) {
    report.limited.push_back(Limited{time, time, 0, FLASH_FULL_WEIGHT});
  }
  Limited& stretch = report.limited.back();
  // The end lies one step after the frame, so a run covers the time its last blended frame is
  // shown.
  stretch.end = time + step;
  ++stretch.frames;
  stretch.lowest_weight = std::min(stretch.lowest_weight, weight);
}

void print(const Report& report, const FrameRange& range) {
  std::printf("flash report: %g-%g s at %d fps%s\n", range.start, range.end, range.fps,
              calm_on() ? ", under --calm" : "");
  std::printf("more than 3 flashes in one second over at least a quarter of the picture:\n");
  std::printf("  start s    end s  kind     flashes  picture\n");
  for (const Stretch& s : report.stretches) {
    char flashes[16];
    // From FLASH_EVENTS transitions on, the count is printed as a whole number with a plus, as a
    // lower bound.
    std::snprintf(flashes, sizeof flashes, s.transitions >= FLASH_EVENTS ? "%.0f+" : "%.1f",
                  s.transitions / 2.0);
    std::printf("%9.3f %8.3f  %-8s %7s  %6.0f%%\n", s.start_us / 1e6, s.end_us / 1e6,
                s.kind == FlashKind::General ? "general" : "red", flashes,
                100.0 * s.area / report.tracker.count);
  }
  if (report.stretches.empty()) std::printf("  none\n");
  if (calm_on()) {
    std::printf("frames the limiter blended towards the frame before:\n");
    for (const Limited& l : report.limited) {
      // The second count is the run's length in frames, rounded from seconds times fps; %ld
      // matches the long that lround returns.
      std::printf("%9.3f %8.3f  %d of %ld frames, weight down to %d/%d\n", l.start, l.end, l.frames,
                  std::lround((l.end - l.start) * range.fps), l.lowest_weight, FLASH_FULL_WEIGHT);
    }
    if (report.limited.empty()) std::printf("  none\n");
  }
  // The verdict rests on the stretches alone; limiter runs never change it.
  if (report.stretches.empty()) {
    std::printf("verdict: passes, no second holds more than 3 flashes\n");
  } else {
    std::printf("verdict: fails, %zu stretch%s more than 3 flashes in one second\n",
                report.stretches.size(), report.stretches.size() == 1 ? " holds" : "es hold");
  }
}

}  // namespace

void render_flash_report(const FrameRange& range) {
  Report report;
  report.tracker = flash_tracker_create(FRAME_WIDTH, FRAME_HEIGHT);
  const double step = 1.0 / range.fps;
  // The second before the range decides the windows at its start.
  const int history = history_frame_count(range);
  for (int k = 0; k < history; ++k) {
    const double time = k * step;
    render_frame(time);
    if (time <= range.start - 1) continue;
    flash_measure(report.tracker, shown_picture());
    flash_commit(report.tracker, flash_time_us(time));
  }
  const int count = range_frame_count(range);
  for (int j = 0; j < count; ++j) {
    const double time = range_time(range, j);
    // render_frame's result is the limiter weight of the frame, used only by follow_limiter.
    const int weight = render_frame(time);
    const int32_t time_us = flash_time_us(time);
    flash_measure(report.tracker, shown_picture());
    const FlashFrame frame = flash_commit(report.tracker, time_us);
    follow(report, FlashKind::General, frame.general, time_us);
    follow(report, FlashKind::Red, frame.red, time_us);
    follow_limiter(report, time, step, weight);
  }
  // Stretches of the two kinds are appended interleaved; the stable sort orders them by start and
  // keeps equal starts in the order they opened.
  std::stable_sort(report.stretches.begin(), report.stretches.end(),
                   [](const Stretch& a, const Stretch& b) { return a.start_us < b.start_us; });
  print(report, range);
  flash_tracker_free(report.tracker);
}
