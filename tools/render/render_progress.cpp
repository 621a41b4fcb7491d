#include "tools/render/render_progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int BAR_WIDTH = 30;
constexpr auto REDRAW = std::chrono::milliseconds(125);
// Weight of the newest rate in the smoothed one: the estimate follows a change of pace (the
// history frames before a range play faster than the frames that are encoded) within seconds.
constexpr double RATE_WEIGHT = 0.1;

void draw(const Progress& progress, int done) {
  const std::string line = progress_line(done, progress.total, progress.fps);
  // Back to the start of the line, the line, then clear what a longer line left behind.
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
}

}  // namespace

Progress progress_start(int total) {
  Progress progress;
  progress.total = total;
  progress.shown = isatty(STDERR_FILENO) == 1;
  progress.drawn = Clock::now();
  if (progress.shown) draw(progress, 0);
  return progress;
}

void progress_update(Progress& progress, int done) {
  if (!progress.shown) return;
  const Clock::time_point now = Clock::now();
  if (now - progress.drawn < REDRAW) return;
  const double rate =
      (done - progress.drawn_done) / std::chrono::duration<double>(now - progress.drawn).count();
  progress.fps = progress.fps == 0 ? rate : progress.fps + RATE_WEIGHT * (rate - progress.fps);
  progress.drawn = now;
  progress.drawn_done = done;
  draw(progress, done);
}

void progress_end(Progress& progress, int done) {
  if (!progress.shown) return;
  draw(progress, done);
  std::fputc('\n', stderr);
}

std::string progress_line(int done, int total, double fps) {
  const int filled = total > 0 ? static_cast<int>(static_cast<long>(done) * BAR_WIDTH / total) : 0;
  const std::string bar = std::string(filled, '#') + std::string(BAR_WIDTH - filled, '.');
  char rate[32] = "";
  char left[32] = "";
  if (fps > 0) {
    const int remaining = static_cast<int>((total - done) / fps + 0.5);
    std::snprintf(rate, sizeof rate, "  %.1f fps", fps);
    std::snprintf(left, sizeof left, "  %d:%02d left", remaining / 60, remaining % 60);
  }
  char line[160];
  std::snprintf(line, sizeof line, "[%s] %*d/%d frames%s%s", bar.c_str(),
                static_cast<int>(std::to_string(total).size()), done, total, rate, left);
  return line;
}
