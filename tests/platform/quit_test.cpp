/*
 * Tests the timing log writer and the quit sequence. The log test fills the clock counters, clock
 * follow, audio stats and two time marks with known values, writes the log to a scratch folder and
 * searches it for each expected line. The quit tests run quit_sequence in child processes. They
 * check that the setup callbacks run in order, that the exit code is 0, and that the log lands in
 * the working folder or at a path given to quit_setup. A log that cannot be written is only
 * reported on standard error.
 */
#include "platform/quit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/platform/display_test_support.h"

namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string, so the
// searches below fail instead of matching.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(TimingLog, OneLinePerCounterAndPerMark) {
  const std::filesystem::path dir = display_test::temp_dir("timing_log");
  ClockCounters counters;
  counters.updates = 4321;
  counters.start_process = 1000;
  counters.quit_process = 250000;
  counters.quit_time = 12.5f;
  SoundStreamStats audio;
  ClockFollow follow;
  follow.led = 14000;
  // Printed as 12.346 ms, so the log shows this nanosecond count in milliseconds to three places.
  follow.largest_difference = 12'345'678;
  follow.corrections = 2;
  audio.rate = 44100;
  audio.buffer_frames = 1024;
  // At 44100 Hz, 2048 frames are 46.44 ms, printed as 46.4 ms.
  audio.held_frames = 2048;
  // This is 243 seconds at 44100 Hz: 44100 x 243 = 10716300.
  audio.frames_played = 10716300;
  audio.callbacks = 10466;
  audio.late_callbacks = 2;
  audio.longest_gap_ms = 61.3;
  // This is 12.5 seconds into the music in frames, which the log prints as 12.500 s.
  audio.longest_gap_at = 44100 * 12 + 22050;
  audio.late_gap_ms[0] = 48.5;
  audio.late_gap_at[0] = 44100 * 3;
  audio.late_gap_ms[1] = 61.3;
  audio.late_gap_at[1] = 44100 * 12 + 22050;
  TimeMarks marks;
  marks.times[0] = 1.25f;
  marks.music_times[0] = 1.2541;
  marks.heard_times[0] = 1.2075;
  marks.times[1] = 242.5f;
  marks.music_times[1] = 242.49;
  marks.heard_times[1] = 242.5;
  marks.count = 2;
  const std::filesystem::path path = dir / "tvtimer.txt";
  EXPECT_EQ(write_timing_log(path.c_str(), counters, follow, audio, marks), "");
  const std::string text = read_text(path);
  // Entries with no comma between them join into one string, so those lines must also appear next
  // to each other and in this order.
  for (const char* line : {
           "clock updates: 4321\n",
           "process clock at start: 1000 (",
           "process clock at quit: 250000\n",
           "clock led by the music: 14000 updates\n",
           "clock largest difference: 12.346 ms (demo time against the audible music)\n",
           "clock corrections: 2 (large gaps closed at once)\n",
           "audio callbacks: 10466 (1024 frames each at 44100 Hz)\n",
           "audio held: 2048 frames (46.4 ms, handed out but not yet heard)\n",
           "audio late callbacks: 2 (longest gap 61.3 ms, at 12.500 s of the music)\n"
           "audio late gaps: 48.5 ms at 3.000 s, 61.3 ms at 12.500 s\n",
           "music played: 10716300 frames (243.000000 s)\n",
           "time mark 1: 1.250000 s (music 1.254100 s, heard 1.207500 s)\n"
           "time mark 2: 242.500000 s (music 242.490000 s, heard 242.500000 s)\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  std::filesystem::remove_all(dir);
}

TEST(TimingLog, UnwritablePathIsNamedInTheError) {
  const std::string error =
      write_timing_log("/nonexistent-dir/tvtimer.txt", ClockCounters{}, {}, {}, TimeMarks{});
  // The error must begin with the path; the reason from the system follows it.
  EXPECT_EQ(error.rfind("/nonexistent-dir/tvtimer.txt: cannot write: ", 0), 0u) << error;
}

// The quit sequence runs the program's steps in order, then writes the log and exits with 0;
// a log it cannot write is reported on standard error without changing the exit code.
TEST(QuitSequence, ReleasesClosesWritesTheLogAndExitsZero) {
  const std::filesystem::path dir = display_test::temp_dir("quit_sequence");
  // The child process takes the chdir and the exit, so the test process keeps its own working
  // folder.
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) std::abort();
        time_marks.count = 1;
        time_marks.times[0] = 3.5f;
        quit_setup(
            {[] { std::fprintf(stderr, "released "); }, [] { std::fprintf(stderr, "closed\n"); }});
        quit_sequence();
      },
      testing::ExitedWithCode(0), "released closed");
  const std::string log = read_text(dir / TIMING_LOG);
  EXPECT_NE(log.find("time mark 1: 3.500000 s"), std::string::npos);
  // No late gaps were recorded in this child, so the log says none.
  EXPECT_NE(log.find("audio late gaps: none\n"), std::string::npos);

  std::filesystem::remove(dir / TIMING_LOG);
  // Opening a directory for writing fails, which checks that the failure is printed while the exit
  // code stays 0.
  std::filesystem::create_directory(dir / TIMING_LOG);  // a directory where the log should go
  std::filesystem::create_directory(dir / "state");
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) std::abort();
        quit_setup({});
        quit_sequence();
      },
      testing::ExitedWithCode(0), "tvtimer.txt: cannot write: Is a directory");

  // The program names where the log goes.
  EXPECT_EXIT(
      {
        quit_setup({nullptr, nullptr, (dir / "state" / TIMING_LOG).string()});
        quit_sequence();
      },
      testing::ExitedWithCode(0), "");
  // The log was written at the path named in quit_setup rather than in the working folder.
  EXPECT_NE(read_text(dir / "state" / TIMING_LOG).find("clock updates:"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
