/*
 * Ends the show. quit_sequence runs the steps stored by quit_setup (images, then display), takes
 * the quit readings into clock_counters, and writes the timing log. It prints any log failure to
 * standard error and still exits with 0. Before quit_setup runs, the null steps are skipped and
 * the log goes to TIMING_LOG.
 */
#include "platform/quit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/music.h"

TimeMarks time_marks;

namespace {

// A copy of the steps, so the caller's QuitSteps need not outlive quit_setup.
QuitSteps quit_steps;

// Converts frames to seconds at the given rate, with a zero rate (as before the stream plays)
// giving 0. For example, 22050 frames at 44100 Hz is 0.5 s.
double seconds(int64_t frames, int rate) {
  return rate == 0 ? 0.0 : static_cast<double>(frames) / rate;
}

// The music output's figures, one line each; the late callbacks' gaps on one line.
void write_audio_lines(FILE* file, const SoundStreamStats& audio) {
  std::fprintf(file, "audio callbacks: %lld (%d frames each at %d Hz)\n",
               static_cast<long long>(audio.callbacks), audio.buffer_frames, audio.rate);
  std::fprintf(file, "audio held: %d frames (%.1f ms, handed out but not yet heard)\n",
               audio.held_frames, 1000.0 * seconds(audio.held_frames, audio.rate));
  std::fprintf(file, "audio late callbacks: %lld (longest gap %.1f ms, at %.3f s of the music)\n",
               static_cast<long long>(audio.late_callbacks), audio.longest_gap_ms,
               seconds(audio.longest_gap_at, audio.rate));
  std::fprintf(file, "audio late gaps:");
  // At most SOUND_LATE_GAPS_KEPT gaps are listed, however many late callbacks were counted.
  const int64_t listed = std::min<int64_t>(audio.late_callbacks, SOUND_LATE_GAPS_KEPT);
  for (int64_t i = 0; i < listed; ++i) {
    // The first entry gets no comma, and the line ends with " none" when nothing was listed.
    std::fprintf(file, "%s %.1f ms at %.3f s", i == 0 ? "" : ",", audio.late_gap_ms[i],
                 seconds(audio.late_gap_at[i], audio.rate));
  }
  std::fprintf(file, "%s\n", listed == 0 ? " none" : "");
  std::fprintf(file, "music played: %lld frames (%.6f s)\n",
               static_cast<long long>(audio.frames_played),
               seconds(audio.frames_played, audio.rate));
}

}  // namespace

void quit_setup(const QuitSteps& steps) { quit_steps = steps; }

void quit_sequence() {
  if (quit_steps.release_images != nullptr) quit_steps.release_images();
  if (quit_steps.close_display != nullptr) quit_steps.close_display();
  // The process clock is read after the display has closed, so the teardown counts in the run.
  clock_counters.quit_process = static_cast<int32_t>(std::clock());
  clock_counters.quit_time = demo_clock.time;
  const std::string error = write_timing_log(quit_steps.timing_log.c_str(), clock_counters,
                                             clock_follow, music_output_stats(), time_marks);
  // The show itself ended normally; a log that cannot be written is reported, not fatal.
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  std::fflush(stdout);
  std::exit(0);
}

std::string write_timing_log(const char* path, const ClockCounters& counters,
                             const ClockFollow& follow, const SoundStreamStats& audio,
                             const TimeMarks& marks) {
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) return std::string(path) + ": cannot write: " + std::strerror(errno);
  std::fprintf(file, "clock updates: %d\n", static_cast<int>(counters.updates));
  std::fprintf(file, "process clock at start: %d (%ld per second)\n",
               static_cast<int>(counters.start_process), static_cast<long>(CLOCKS_PER_SEC));
  std::fprintf(file, "process clock at quit: %d\n", static_cast<int>(counters.quit_process));
  // With the update count, the frame rate of the run.
  std::fprintf(file, "demo time at quit: %.6f s\n", static_cast<double>(counters.quit_time));
  // The sound leads the clock where a device plays it; the counter alone keeps time otherwise.
  std::fprintf(file, "clock led by the music: %d updates\n", static_cast<int>(follow.led));
  std::fprintf(file, "clock largest difference: %.3f ms (demo time against the audible music)\n",
               static_cast<double>(follow.largest_difference) / 1e6);
  std::fprintf(file, "clock corrections: %d (large gaps closed at once)\n",
               static_cast<int>(follow.corrections));
  write_audio_lines(file, audio);
  // The count is also capped at MAX_TIME_MARKS, so the loop never reads past the arrays.
  for (int i = 0; i < marks.count && i < MAX_TIME_MARKS; ++i) {
    std::fprintf(file, "time mark %d: %.6f s (music %.6f s, heard %.6f s)\n", i + 1,
                 static_cast<double>(marks.times[i]), marks.music_times[i], marks.heard_times[i]);
  }
  // The error flag is read before fclose, which ends the handle. Either a write error or a failed
  // close is reported with errno's text.
  const bool written = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !written) {
    return std::string(path) + ": cannot write: " + std::strerror(errno);
  }
  return {};
}
