#include "platform/demo_clock.h"

#include <chrono>
#include <ctime>

namespace {

constexpr int64_t TICKS_PER_SECOND = 1000000000;

int64_t steady_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ClockReader reader = steady_now;
OutputReader output_reader = nullptr;

}  // namespace

void clock_start() {
  demo_clock = DemoClock{};
  clock_counters.updates = 0;
  clock_counters.reference = reader();
  clock_counters.latest = clock_counters.reference;
  clock_counters.start_process = static_cast<int32_t>(std::clock());
  clock_follow_start(clock_follow, clock_counters.reference);
}

// The quotient is taken in extended precision and rounded to float once for the time; the step
// comes from the same full-precision quotient, not from the rounded time.
int clock_update() {
  const OutputPosition output = output_reader != nullptr ? output_reader() : OutputPosition{};
  clock_counters.latest = reader();
  demo_clock.previous = demo_clock.time;
  ++clock_counters.updates;
  const long double seconds =
      static_cast<long double>(clock_follow_update(clock_follow, clock_counters.latest, output)) /
      static_cast<long double>(TICKS_PER_SECOND);
  demo_clock.time = static_cast<float>(seconds);
  demo_clock.step = static_cast<float>(seconds - demo_clock.previous);
  return clock_counters.updates;
}

void clock_install_reader(ClockReader installed) {
  reader = installed != nullptr ? installed : steady_now;
}

void clock_install_output(OutputReader installed) { output_reader = installed; }
