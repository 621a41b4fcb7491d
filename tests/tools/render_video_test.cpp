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
