#include "platform/frame_pacer.h"

namespace {

constexpr int64_t NS_PER_SECOND = 1000000000;

// Vsync that lets through more than one and a half presents per refresh is not holding.
bool vsync_holds(FramePacer& pacer, int64_t now) {
  if (now - pacer.watch_from >= NS_PER_SECOND) {
    pacer.watch_from = now;
    pacer.watch_count = 0;
  }
  ++pacer.watch_count;
  return int64_t(pacer.watch_count) * pacer.period * 2 <= 3 * NS_PER_SECOND;
}

}  // namespace

FramePacer frame_pacer_make(int refresh_hz, bool vsync) {
  FramePacer pacer;
  pacer.period = NS_PER_SECOND / (refresh_hz > 0 ? refresh_hz : DEFAULT_REFRESH_HZ);
  pacer.vsync = vsync;
  return pacer;
}

int64_t frame_pacer_after_present(FramePacer& pacer, int64_t now) {
  if (!pacer.started) {
    pacer.started = true;
    pacer.watch_from = now;
    pacer.due = now;
  }
  if (pacer.vsync) {
    if (vsync_holds(pacer, now)) return 0;
    pacer.vsync = false;
    pacer.due = now;
  }
  // `due` is when the next frame begins: one period after the one before it.
  pacer.due += pacer.period;
  if (now - pacer.due > pacer.period) pacer.due = now;
  return pacer.due > now ? pacer.due - now : 0;
}
