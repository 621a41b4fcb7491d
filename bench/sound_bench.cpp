// The music stream's two goals, measured on SDL's headless outputs, beside the plain libmpg123
// decode of the same audio as the peer:
// - the audio thread's share of one core while the stream plays (dummy output, real-time pace);
// - how soon the first samples reach the output after sound_stream_play returns (disk output).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound_library.h"
#include "tests/platform/mp3_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double FIXTURE_SECONDS = 3.0;

// Three seconds of stereo sweep at 44.1 kHz, written once per run and removed at exit.
struct FixtureFile {
  std::string path = "/tmp/tolvek_sound_bench_" + std::to_string(getpid()) + ".mp3";
  FixtureFile() {
    if (!write_sweep_mp3(path, 44100, 2, FIXTURE_SECONDS)) std::abort();
  }
  ~FixtureFile() { std::remove(path.c_str()); }
};

const std::string& fixture_mp3() {
  static const FixtureFile fixture;
  return fixture.path;
}

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Starts the show's stream: 44.1 kHz output, 1000 ms of decoding ahead, looping.
void start_stream() {
  if (!sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS)) std::abort();
  sound_stream_set_buffer_size(1000);
  SoundStream* stream =
      sound_stream_open_file(fixture_mp3().c_str(), SOUND_LOOP_NORMAL | SOUND_2D | SOUND_MPEGACCURATE, 0);
  if (stream == nullptr || sound_stream_play(SOUND_FREE, stream) < 0) std::abort();
}

// Peer: decoding the whole fixture with libmpg123 on this thread. Time per second of audio.
void BM_mpg123_decode_peer(benchmark::State& state) {
  size_t samples = 0;
  for (auto _ : state) {
    const DecodedAudio audio = decode_mp3(fixture_mp3());
    samples = audio.samples.size();
    benchmark::DoNotOptimize(audio.samples.data());
  }
  state.counters["audio_s"] = static_cast<double>(samples) / (2 * 44100);
}
BENCHMARK(BM_mpg123_decode_peer)->Unit(benchmark::kMillisecond);

// The process's CPU time (the main thread sleeps, so it is the audio thread's) over two
// seconds of playback on the dummy output, which takes samples at real-time pace.
void BM_sound_audio_thread_cpu(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  double cpu = 0.0, wall = 0.0;
  for (auto _ : state) {
    start_stream();
    const double cpu_start = process_cpu_seconds();
    const auto wall_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    cpu += process_cpu_seconds() - cpu_start;
    wall += std::chrono::duration<double>(Clock::now() - wall_start).count();
    sound_close();
    state.SetIterationTime(cpu);
  }
  state.counters["core_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_sound_audio_thread_cpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Index of the first non-zero byte of `file` at or after `from`, or -1.
long first_sound_byte(const std::string& file, long from) {
  FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return -1;
  std::fseek(in, from, SEEK_SET);
  long at = from;
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in), ++at) {
    if (c != 0) {
      std::fclose(in);
      return at;
    }
  }
  std::fclose(in);
  return -1;
}

// Time from sound_stream_play returning to the first decoded (non-silent) samples in the disk
// output's file; the disk output writes at real-time pace, like a sound card.
void BM_sound_start_latency(benchmark::State& state) {
  const std::string output = "/tmp/tolvek_sound_bench_" + std::to_string(getpid()) + ".raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  unsetenv("SDL_DISKAUDIODELAY");
  double worst = 0.0;
  for (auto _ : state) {
    start_stream();
    const auto played = Clock::now();
    while (first_sound_byte(output, 0) < 0 && Clock::now() - played < std::chrono::seconds(1)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - played).count();
    sound_close();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000.0;
  std::remove(output.c_str());
}
BENCHMARK(BM_sound_start_latency)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
