// demo_render writing video files as a person runs it: the files decode with libavformat into
// the frames and the music of the range asked for, the music lines up with the picture, Ctrl+C
// keeps a playable file, and bad arguments end with one line and status 1.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/gtex.h"
#include "image/gtex_png.h"
#include "platform/mp3_fixture.h"
#include "script/scene_moon.h"
#include "tools/media_fixture.h"

namespace fs = std::filesystem;

namespace {

struct RenderRun {
  int code;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Capture : public testing::Test {
 public:
  void SetUp() override {
    if (!fs::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree";
    scratch_ =
        fs::temp_directory_path() / ("tolvek_capture_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    if (!scratch_.empty()) fs::remove_all(scratch_);
  }

  // Runs demo_render on the test tree with `args`; standard output is dropped.
  RenderRun render(const std::string& args, const fs::path& data = TOLVEK_TEST_TREE) {
    const fs::path err = scratch_ / "stderr.txt";
    const std::string command = std::string(TOLVEK_DEMO_RENDER) + " --data " + data.string() + " " +
                                args + " >/dev/null 2>" + err.string();
    const int status = std::system(command.c_str());
    RenderRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err)};
    fs::remove(err);
    return run;
  }

  fs::path path(const std::string& name) const { return scratch_ / name; }

  fs::path scratch_;
};

// The sound of a stream as 16-bit sample values, left and right interleaved.
std::vector<int> as_16_bit(const std::vector<float>& sound) {
  std::vector<int> out(sound.size());
  for (size_t i = 0; i < sound.size(); ++i)
    out[i] = static_cast<int>(std::lround(sound[i] * 32768));
  return out;
}

TEST_F(Capture, MkvHoldsTheExactFramesAndTheMusicOfTheRange) {
  ASSERT_EQ(render("--from 17 --to 17.5 --fps 10 -o " + path("frames").string()).code, 0);
  std::vector<Image> pngs;
  for (int j = 0; j < 5; ++j) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", j);
    pngs.push_back(gtex_decode_png((path("frames") / name).c_str()).image);
    ASSERT_NE(pngs.back().pixels, nullptr);
  }
  const DecodedAudio music = decode_mp3(std::string(TOLVEK_TEST_TREE) + "/music/final.mp3");
  ASSERT_EQ(music.channels, 2);

  for (const int scale : {1, 2}) {
    SCOPED_TRACE("--scale " + std::to_string(scale));
    const RenderRun run = render("--from 17 --to 17.5 --fps 10 --scale " + std::to_string(scale) +
                                 " -o " + path("a.mkv").string());
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress bar when standard error is not a terminal";
    int frame = 0;
    const MediaFile file =
        decode_media(path("a.mkv"), [&](const uint32_t* p, int w, int h, double) {
          ASSERT_LT(frame, 5);
          const Image& png = pngs[static_cast<size_t>(frame++)];
          ASSERT_EQ(w, png.width * scale);
          ASSERT_EQ(h, png.height * scale);
          int differing = 0;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              differing +=
                  p[y * w + x] != (png.pixels[y / scale * png.width + x / scale] & 0xFFFFFF);
          EXPECT_EQ(differing, 0) << "frame " << frame - 1;
        });
    const MediaStream* video = file.first(AVMEDIA_TYPE_VIDEO);
    const MediaStream* audio = file.first(AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "ffv1");
    EXPECT_EQ(video->frames, 5);
    EXPECT_EQ(audio->codec, "flac");
    EXPECT_EQ(audio->rate, 44100);
    EXPECT_EQ(audio->start, 0);
    EXPECT_EQ(audio->first_time, 0);
    // The music from demo time 17.0 on, as the live player's decoder gives it.
    const std::vector<int> cut = as_16_bit(audio->sound);
    ASSERT_EQ(cut.size(), 2u * 22050);
    const size_t from = 2 * 17 * 44100;
    int worst = 0;
    for (size_t i = 0; i < cut.size(); ++i)
      worst = std::max(worst, std::abs(cut[i] - music.samples[from + i]));
    EXPECT_LE(worst, 2);
  }
  for (Image& png : pngs) gtex_free(png);
}

TEST_F(Capture, Mp4HoldsH264AndAacOfTheRange) {
  const RenderRun run = render("--from 17 --to 17.5 --fps 10 -o " + path("a.mp4").string());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const MediaFile file = decode_media(path("a.mp4"));
  const MediaStream* video = file.first(AVMEDIA_TYPE_VIDEO);
  const MediaStream* audio = file.first(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->pixels, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(video->width, 512);
  EXPECT_EQ(video->height, 288);
  EXPECT_EQ(video->frames, 5);
  EXPECT_EQ(video->start, 0);
  EXPECT_DOUBLE_EQ(video->duration, 0.5);
  EXPECT_EQ(audio->codec, "aac");
  EXPECT_EQ(audio->rate, 44100);
  EXPECT_EQ(audio->start, 0);
  EXPECT_EQ(audio->first_time, 0);
  EXPECT_DOUBLE_EQ(audio->duration, 0.5);
  EXPECT_FALSE(fs::exists(path("a.mp4.part")));
}

// A data tree that shares the test tree's files but has its own music folder.
fs::path tree_with_own_music(const fs::path& scratch) {
  const fs::path data = scratch / "data";
  fs::create_directories(data / "music");
  for (const fs::directory_entry& entry : fs::directory_iterator(TOLVEK_TEST_TREE)) {
    if (entry.path().filename() != "music")
      fs::create_directory_symlink(entry.path(), data / entry.path().filename());
  }
  return data;
}

TEST_F(Capture, MusicShorterThanTheRangeStartsAgainAsTheLiveStreamLoops) {
  const fs::path data = tree_with_own_music(scratch_);
  ASSERT_TRUE(write_sweep_mp3(data / "music/final.mp3", 44100, 2, 1.0));
  const DecodedAudio sweep = decode_mp3(data / "music/final.mp3");
  ASSERT_EQ(sweep.frames(), 44100u);

  const RenderRun run = render("--from 0.5 --to 2.7 --fps 10 -o " + path("a.mkv").string(), data);
  ASSERT_EQ(run.code, 0) << run.err;
  const MediaFile file = decode_media(path("a.mkv"));
  const MediaStream* audio = file.first(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(audio);
  const std::vector<int> cut = as_16_bit(audio->sound);
  ASSERT_EQ(cut.size(), 2u * 97020);
  int worst = 0;
  for (size_t i = 0; i < cut.size(); ++i) {
    const size_t looped = (i + 2 * 22050) % sweep.samples.size();
    worst = std::max(worst, std::abs(cut[i] - sweep.samples[looped]));
  }
  EXPECT_LE(worst, 2);
}

TEST_F(Capture, BadArgumentsAndBadMusicEndWithOneLineAndLeaveNoFile) {
  fs::create_directories(path("folder.mp4"));
  const fs::path data = tree_with_own_music(scratch_);
  // An MPEG frame header that passes the start-up check, then nothing a decoder can read.
  std::ofstream(data / "music/final.mp3", std::ios::binary)
      << std::string("\xFF\xFB\x90\x00", 4) << std::string(4096, '\0');
  struct Case {
    std::string args;
    fs::path output;
    std::string message;
    fs::path data = TOLVEK_TEST_TREE;
  };
  const Case cases[] = {
      {"-o " + path("a.avi").string(), path("a.avi"), "a.avi: unknown video extension '.avi'"},
      {"-o /nonexistent/a.mp4", "/nonexistent/a.mp4", "/nonexistent/a.mp4: cannot write"},
      {"-o " + path("folder.mp4").string(), "", "folder.mp4: is a folder, not a video file"},
      {"--scale 2 --at 20 -o " + path("a.png").string(), path("a.png"),
       "--scale goes with a video file"},
      {"--scale 5 -o " + path("a.mp4").string(), path("a.mp4"),
       "--scale: '5' is not a whole number from 1 to 4"},
      {"--to 1 -o " + path("a.mkv").string(), path("a.mkv"), "final.mp3: cannot open", data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RenderRun run = render(c.args, c.data);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (c.output.empty()) continue;
    EXPECT_FALSE(fs::exists(c.output));
    EXPECT_FALSE(fs::exists(c.output.string() + ".part"));
  }
}

// Starts demo_render with `args` and its standard error on `err`; returns the process id.
pid_t start_render(const std::vector<std::string>& args, const fs::path& err) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<const char*> argv = {TOLVEK_DEMO_RENDER, "--data", TOLVEK_TEST_TREE};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::freopen("/dev/null", "w", stdout);
  if (!err.empty()) std::freopen(err.c_str(), "w", stderr);
  execv(argv[0], const_cast<char* const*>(argv.data()));
  _exit(127);
}

TEST_F(Capture, CtrlCKeepsAPlayableFileOfWhatWasWritten) {
  const fs::path video = path("a.mp4");
  const pid_t pid = start_render({"-o", video.string()}, path("err.txt"));
  // Waits until frames reach the file, then presses Ctrl+C.
  const fs::path part = video.string() + ".part";
  for (int i = 0; i < 1000 && !(fs::exists(part) && fs::file_size(part) > 50000); ++i)
    usleep(20000);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_FALSE(fs::exists(video.string() + ".part"));
  const MediaFile file = decode_media(video);
  const MediaStream* picture = file.first(AVMEDIA_TYPE_VIDEO);
  const MediaStream* audio = file.first(AVMEDIA_TYPE_AUDIO);
  ASSERT_TRUE(picture && audio);
  EXPECT_GT(picture->frames, 0);
  EXPECT_DOUBLE_EQ(picture->duration, picture->frames / 60.0);
  // The edit list that trims the AAC priming counts in milliseconds.
  EXPECT_NEAR(audio->duration, picture->duration, 0.001);
  EXPECT_NE(
      slurp(path("err.txt")).find("holds the first " + std::to_string(picture->frames) + " frames"),
      std::string::npos);
}

TEST_F(Capture, OnATerminalAProgressBarCountsTheFrames) {
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execl(TOLVEK_DEMO_RENDER, TOLVEK_DEMO_RENDER, "--data", TOLVEK_TEST_TREE, "--from", "17",
          "--to", "17.5", "--fps", "10", "-o", path("a.mp4").c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  std::string screen;
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) screen.append(buffer, got);
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  // 170 frames lead up to 17 s, then the five of the file.
  EXPECT_NE(screen.find("\r[.............................."), std::string::npos) << screen;
  EXPECT_NE(screen.find("\r[##############################] 175/175 frames"), std::string::npos)
      << screen;
}

// Mean difference between horizontal neighbours over the colour channels: the jitter kicks
// scatter pixels sideways and make a frame rougher than the one before.
double roughness(const uint32_t* p, int w, int h) {
  int64_t sum = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 1; x < w; ++x) {
      const uint32_t a = p[y * w + x], b = p[y * w + x - 1];
      for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    }
  }
  return static_cast<double>(sum) / (w * h);
}

struct KickOffset {
  float beat;      // demo time of the beat in the tables
  double sound;    // demo time at which the kick sounds in the file
  double picture;  // demo time of the first frame that shows the jitter
};

// Finds each kick of the jitter tables inside [from, to) in the decoded file: in the sound,
// where the level first reaches half its peak near the beat; in the picture, the frame that
// grows roughest against the one before it near the beat.
std::vector<KickOffset> find_kicks(const fs::path& file_path, double from, double to) {
  std::vector<double> times, rough;
  const MediaFile file = decode_media(file_path, [&](const uint32_t* p, int w, int h, double t) {
    times.push_back(t);
    rough.push_back(roughness(p, w, h));
  });
  const MediaStream* audio = file.first(AVMEDIA_TYPE_AUDIO);
  std::vector<KickOffset> kicks;
  if (!audio) return kicks;
  // Level: both channels rectified, averaged over a millisecond.
  const int rate = audio->rate;
  const size_t count = audio->sound.size() / 2;
  std::vector<double> level(count);
  double running = 0;
  const int window = rate / 1000;
  for (size_t n = 0; n < count; ++n) {
    running += std::abs(audio->sound[2 * n]) + std::abs(audio->sound[2 * n + 1]);
    if (n >= static_cast<size_t>(window))
      running -=
          std::abs(audio->sound[2 * (n - window)]) + std::abs(audio->sound[2 * (n - window) + 1]);
    level[n] = running;
  }
  for (const auto& table : {glitch_times_a(), glitch_times_b()}) {
    for (const float beat : table) {
      if (beat - 0.15 < from || beat + 0.15 >= to) continue;
      KickOffset kick{beat, 0, 0};
      const auto first = static_cast<size_t>((beat - 0.1 - from - audio->first_time) * rate);
      const auto last = static_cast<size_t>((beat + 0.1 - from - audio->first_time) * rate);
      const double peak = *std::max_element(level.begin() + first, level.begin() + last);
      size_t n = first;
      while (level[n] < peak / 2) ++n;
      kick.sound = from + audio->first_time + static_cast<double>(n) / rate;
      double rise = -1e9;
      for (size_t j = 1; j < times.size(); ++j) {
        if (std::abs(from + times[j] - beat) > 0.1 || rough[j] - rough[j - 1] <= rise) continue;
        rise = rough[j] - rough[j - 1];
        kick.picture = from + times[j];
      }
      kicks.push_back(kick);
    }
  }
  return kicks;
}

// Captures [from, to) at `fps` to .mp4 and checks that each kick of the music sounds within one
// frame of the first frame that shows its jitter; returns the kicks found.
std::vector<KickOffset> check_kicks(Capture& test, const fs::path& video, double from, double to,
                                    int fps) {
  char args[96];
  std::snprintf(args, sizeof args, "--from %g --to %g --fps %d -o ", from, to, fps);
  const RenderRun run = test.render(args + video.string());
  EXPECT_EQ(run.code, 0) << run.err;
  const std::vector<KickOffset> kicks = find_kicks(video, from, to);
  for (const KickOffset& kick : kicks)
    EXPECT_LT(std::abs(kick.sound - kick.picture), 1.0 / fps) << "the beat at " << kick.beat;
  return kicks;
}

TEST_F(Capture, TheKicksOfTheMusicFallOnTheFramesOfTheirJitter) {
  EXPECT_EQ(check_kicks(*this, path("a.mp4"), 33.5, 36.5, 30).size(), 3u);
}

// The measurement for the whole of block 3 at 60 fps, with a line per kick (run on demand:
// --gtest_also_run_disabled_tests --gtest_filter='*AllKicks*').
TEST_F(Capture, DISABLED_AllKicksOfBlock3At60Fps) {
  const std::vector<KickOffset> kicks = check_kicks(*this, path("a.mp4"), 33, 65, 60);
  EXPECT_EQ(kicks.size(), glitch_times_a().size() + glitch_times_b().size());
  double worst = 0;
  std::printf("    beat    sound  picture  offset (ms)\n");
  for (const KickOffset& kick : kicks) {
    const double offset = (kick.sound - kick.picture) * 1000;
    std::printf("%8.3f %8.4f %8.4f %8.1f\n", kick.beat, kick.sound, kick.picture, offset);
    if (std::abs(offset) > std::abs(worst)) worst = offset;
  }
  std::printf("worst offset %.1f ms (one frame: %.1f ms)\n", worst, 1000.0 / 60);
}

}  // namespace
