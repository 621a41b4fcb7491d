#include "core/clock_follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int64_t MS = 1'000'000;
constexpr int64_t SECOND = 1000 * MS;
constexpr int RATE = 44100;
constexpr int64_t BUFFER = 4096;  // frames per callback
constexpr int64_t FRAME = SECOND / 60;
constexpr int64_t HELD = 2 * BUFFER * SECOND / RATE;  // what the output holds at a callback

// The audible position at a callback, and between callbacks, capped at what was handed out.
TEST(OutputAudible, HandedOutLessHeldCarriedOnByTheCounter) {
  OutputPosition output{true, RATE, 3 * RATE, RATE / 2, 10 * SECOND};  // 3 s out, 0.5 s held
  const struct {
    int64_t now;
    int64_t audible;
  } cases[] = {
      {10 * SECOND, 2500 * MS},             // at the callback
      {10 * SECOND + 200 * MS, 2700 * MS},  // carried on by the counter
      {10 * SECOND + 500 * MS, 3000 * MS},  // all that was handed out has been heard
      {12 * SECOND, 3000 * MS},             // and no more: the output has stopped asking
      {10 * SECOND - 100 * MS, 2400 * MS},  // a reading taken just before the callback
  };
  for (const auto& c : cases) EXPECT_EQ(output_audible(output, c.now), c.audible) << c.now;

  // Before anything is heard: no callback yet, or the first buffers still held.
  EXPECT_EQ(output_audible(OutputPosition{true, RATE, 0, 0, 0}, 5 * SECOND), 0);
  EXPECT_EQ(output_audible(OutputPosition{true, RATE, BUFFER, 2 * BUFFER, SECOND}, SECOND), 0);
  EXPECT_EQ(output_audible(OutputPosition{}, SECOND), 0);
}

// A sound output simulated in steps of a millisecond of counter time. The server plays what it
// has been handed at the pace of its own clock, `ppm` parts per million fast or slow against
// the counter, and waits when it has nothing. The program's audio thread hands out a buffer
// whenever the server holds no more than one. A server stall stops both; afterwards the server
// goes on where it stopped, or skips what it missed (it played on without the stream). A
// starved audio thread hands out nothing while the server plays on.
struct ScriptedOutput {
  int64_t ppm = 0;
  int64_t stall_from = -1;  // counter time since the start
  int64_t stall_to = -1;    // -1: forever
  enum { SERVER, SERVER_SKIPS, THREAD } stall = SERVER;
  bool clocked = true;
  int64_t first_callback = 0;  // the audio thread's first call
};

struct Sample {
  int64_t counter;  // counter time since the start
  int64_t time;
  int64_t heard;    // what the simulated server has played
  int64_t audible;  // what the follower made of the output's figures
};

struct Trace {
  std::vector<Sample> samples;
  ClockFollow follow;
};

int64_t frames_ns(int64_t frames) { return frames * SECOND / RATE; }

// Plays `length` of counter time with an update of the follower every `frame`; the counter
// starts at an arbitrary reading.
Trace play(const ScriptedOutput& script, int64_t length, int64_t frame) {
  const int64_t origin = 7 * SECOND;
  Trace result;
  clock_follow_start(result.follow, origin);
  OutputPosition output{script.clocked, RATE, 0, 2 * BUFFER, 0};
  int64_t heard = 0;  // music position played by the server
  int64_t next_update = frame;
  for (int64_t t = MS; t <= length; t += MS) {
    const bool stalled = script.stall_from >= 0 && t > script.stall_from &&
                         (script.stall_to < 0 || t < script.stall_to);
    const bool server_runs = !stalled || script.stall == ScriptedOutput::THREAD;
    if (server_runs) {
      heard = std::min(heard + MS + MS * script.ppm / 1'000'000, frames_ns(output.handed_out));
    }
    if (t == script.stall_to && script.stall == ScriptedOutput::SERVER_SKIPS) {
      heard += script.stall_to - script.stall_from;
    }
    if (!stalled && t >= script.first_callback) {
      while (frames_ns(output.handed_out) - heard <= frames_ns(BUFFER)) {
        output.handed_out += BUFFER;
        output.callback_at = origin + t;
      }
    }
    if (t >= next_update) {
      next_update += frame;
      clock_follow_update(result.follow, origin + t, output);
      result.samples.push_back({t, result.follow.time, heard, result.follow.audible});
    }
  }
  return result;
}

int64_t difference(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// Every run: the demo time never goes back and stays within `largest` of what is heard; from
// `settled` on it is within one frame of it. The follower's own figures agree with the trace.
// A server that stops is noticed only once the output has played all it was handed, so until
// then the picture runs on; one that skips what it missed may need a second correction, as the
// output's first figures after it say less than it has played. Between callbacks the counter
// carries the position on at its own speed, so an output 2% fast is ahead by up to 2% of a
// buffer. An output whose clock strays further than the slew reaches is corrected about once a
// second.
TEST(ClockFollow, FollowsTheMusicThroughStallsAndSlowOrFastOutputs) {
  constexpr int64_t AT = 20 * SECOND;
  constexpr int64_t NEVER = INT64_MAX;
  constexpr int64_t LARGE = FOLLOW_LARGE_GAP;
  using S = ScriptedOutput;
  const struct {
    const char* name;
    ScriptedOutput script;
    int64_t frame;
    int corrections;  // and up to `more` besides
    int more;
    int64_t largest;
    int64_t settled;
  } cases[] = {
      // clang-format off
      {"steady", {}, FRAME, 0, 0, 2 * MS, 0},
      {"steady, slow and uneven frames", {}, 37 * MS, 0, 0, 2 * MS, 0},
      {"output 2% slow", {-20'000}, FRAME, 0, 0, 3 * MS, 0},
      {"output 2% fast", {20'000}, FRAME, 0, 0, 3 * MS, 0},
      {"output 10% slow, beyond the slew", {-100'000}, FRAME, 35, 10, LARGE + FRAME, NEVER},
      {"output 10% fast, beyond the slew", {100'000}, FRAME, 35, 10, LARGE + FRAME, NEVER},
      {"server stopped 300 ms, then on where it was", {0, AT, AT + 300 * MS, S::SERVER},
       FRAME, 1, 0, LARGE + HELD + FRAME, AT + SECOND},
      {"server stopped 300 ms, then skipping what it missed",
       {0, AT, AT + 300 * MS, S::SERVER_SKIPS}, FRAME, 1, 1, LARGE + HELD + FRAME, AT + SECOND},
      {"server stopped 300 ms, slow frames", {0, AT, AT + 300 * MS, S::SERVER},
       45 * MS, 1, 0, LARGE + HELD + 45 * MS, AT + SECOND},
      {"audio thread starved 40 ms, nothing ran dry", {0, AT, AT + 40 * MS, S::THREAD},
       FRAME, 0, 0, 2 * MS, 0},
      {"audio thread starved 200 ms, the server ran dry", {0, AT, AT + 200 * MS, S::THREAD},
       FRAME, 1, 0, LARGE + FRAME, AT + SECOND},
      // clang-format on
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Trace r = play(c.script, 40 * SECOND, c.frame);
    int64_t largest = 0, largest_seen = 0;
    for (size_t i = 0; i < r.samples.size(); ++i) {
      const Sample& s = r.samples[i];
      if (i > 0) {
        ASSERT_GE(s.time, r.samples[i - 1].time) << "at " << s.counter;
      }
      largest = std::max(largest, difference(s.time, s.heard));
      largest_seen = std::max(largest_seen, difference(s.time, s.audible));
      if (s.counter >= c.settled) {
        ASSERT_LT(difference(s.time, s.heard), FRAME) << "at " << s.counter;
      }
    }
    EXPECT_LE(largest, c.largest);
    EXPECT_EQ(r.follow.largest_difference, largest_seen);
    EXPECT_GE(r.follow.corrections, c.corrections);
    EXPECT_LE(r.follow.corrections, c.corrections + c.more);
  }
}

// Demo time 0 is the moment the music is heard: the picture waits for an output that is slow
// to start.
TEST(ClockFollow, WaitsAtZeroUntilTheMusicIsHeard) {
  ScriptedOutput slow_start;
  slow_start.first_callback = 300 * MS;
  const Trace r = play(slow_start, SECOND, FRAME);
  const auto heard = std::find_if(r.samples.begin(), r.samples.end(),
                                  [](const Sample& s) { return s.audible > 0; });
  ASSERT_NE(heard, r.samples.end());
  EXPECT_GT(heard->counter, 300 * MS);
  for (auto s = r.samples.begin(); s != heard; ++s) EXPECT_EQ(s->time, 0) << s->counter;
  EXPECT_EQ(heard->time, heard->audible);
  EXPECT_EQ(r.follow.corrections, 0);
  EXPECT_LT(r.follow.largest_difference, MS);
}

// Without sound, or once the output has stopped for good, the counter alone keeps time at its
// own speed, on from where the demo time stands.
TEST(ClockFollow, CounterAloneWithoutSound) {
  const Trace silent = play({0, -1, -1, ScriptedOutput::SERVER, false}, 10 * SECOND, FRAME);
  for (const Sample& s : silent.samples) ASSERT_EQ(s.time, s.counter);
  EXPECT_EQ(silent.follow.largest_difference, 0);

  const Trace lost = play({0, 5 * SECOND, -1}, 10 * SECOND, FRAME);
  for (size_t i = 1; i < lost.samples.size(); ++i) {
    const Sample& s = lost.samples[i];
    const int64_t step = s.time - lost.samples[i - 1].time;
    ASSERT_GE(step, 0);
    // The music stops being heard two buffers after the last callback; a second later the
    // counter takes over.
    if (s.counter > 5 * SECOND + HELD + FOLLOW_OUTPUT_LOST + FRAME) {
      ASSERT_EQ(step, s.counter - lost.samples[i - 1].counter) << "at " << s.counter;
    }
  }
  EXPECT_EQ(lost.follow.corrections, 1);  // the wait before the output was given up
}

}  // namespace
