#include "tools/assets/media/asset_media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <gtest/gtest.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "script/scene_moon.h"
#include "tools/assets/media/asset_music_master.h"

namespace fs = std::filesystem;

namespace {

// What the test reads back from the clip through libavformat and libavcodec.
struct Clip {
  std::string container;
  AVCodecID codec = AV_CODEC_ID_NONE;
  int width = 0, height = 0;
  AVRational rate{0, 1};
  int64_t declared_frames = 0;
  int decoded_frames = 0;
  std::vector<std::vector<uint8_t>> luma;  // the luma plane of every decoded frame, packed
};

Clip decode_clip(const std::string& path) {
  Clip clip;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return clip;
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index >= 0) {
    const AVStream* stream = format->streams[index];
    clip.container = format->iformat->name;
    clip.codec = stream->codecpar->codec_id;
    clip.width = stream->codecpar->width;
    clip.height = stream->codecpar->height;
    clip.rate = stream->avg_frame_rate;
    clip.declared_frames = stream->nb_frames;
    const AVCodec* codec = avcodec_find_decoder(clip.codec);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto take_frames = [&] {
      while (avcodec_receive_frame(decoder, frame) == 0) {
        std::vector<uint8_t> plane;
        for (int y = 0; y < frame->height; ++y) {
          const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
          plane.insert(plane.end(), row, row + frame->width);
        }
        clip.luma.push_back(std::move(plane));
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index) avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
      take_frames();
    }
    avcodec_send_packet(decoder, nullptr);
    take_frames();
    clip.decoded_frames = static_cast<int>(clip.luma.size());
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
  }
  avformat_close_input(&format);
  return clip;
}

// The soundtrack as libmpg123 decodes it (the decoder the show plays it with), interleaved.
struct Pcm {
  long rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
  double seconds() const { return static_cast<double>(frames()) / static_cast<double>(rate); }

  // Mono sample n (the mean of the channels).
  float mono(size_t n) const {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[n * static_cast<size_t>(channels) + c];
    return sum / static_cast<float>(channels) / 32768.0f;
  }

  // Root mean square of the mono mix over [t0, t1).
  double rms(double t0, double t1) const {
    const auto n0 = static_cast<size_t>(t0 * rate);
    const size_t n1 = std::min(frames(), static_cast<size_t>(t1 * rate));
    if (n1 <= n0) return 0;
    double sum = 0;
    for (size_t n = n0; n < n1; ++n) sum += static_cast<double>(mono(n)) * mono(n);
    return std::sqrt(sum / static_cast<double>(n1 - n0));
  }

  // The kick in the low band (below ~150 Hz) near time `near`: where its energy, in 1 ms
  // blocks, first passes a tenth of its peak within 60 ms of `near`, and the mean energy over the
  // 60 ms before that as a fraction of the peak (small when the kick rises out of quiet).
  struct Onset {
    double time;
    double before;
  };
  Onset low_onset(double near) const {
    if (near < 0.3 || (near + 0.1) * rate >= static_cast<double>(frames())) return {-1, 1};
    const double pole = std::exp(-2.0 * M_PI * 150.0 / static_cast<double>(rate));
    const auto start = static_cast<size_t>((near - 0.3) * rate);
    const auto block = static_cast<size_t>(rate / 1000);
    const size_t first_block = 240;  // 60 ms before `near`
    std::vector<double> energy;
    double a = 0, b = 0;
    for (size_t k = 0; k < 360; ++k) {
      double sum = 0;
      for (size_t i = 0; i < block; ++i) {
        a = a * pole + (1 - pole) * mono(start + k * block + i);
        b = b * pole + (1 - pole) * a;
        sum += b * b;
      }
      energy.push_back(sum);
    }
    const double peak = *std::max_element(energy.begin() + first_block, energy.end());
    size_t k = first_block;
    while (energy[k] < 0.1 * peak) ++k;
    double before = 0;
    for (size_t j = k - 60; j < k; ++j) before += energy[j];
    return {static_cast<double>(start + k * block) / static_cast<double>(rate), before / 60 / peak};
  }
};

Pcm decode_mp3(const std::string& path) {
  Pcm pcm;
  int err = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &err);
  if (!handle) return pcm;
  int encoding = 0;
  if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
      mpg123_getformat(handle, &pcm.rate, &pcm.channels, &encoding) == MPG123_OK &&
      encoding == MPG123_ENC_SIGNED_16) {
    std::vector<unsigned char> buffer(1 << 16);
    size_t done = 0;
    int status;
    do {
      status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
      const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
      pcm.samples.insert(pcm.samples.end(), samples, samples + done / 2);
    } while (status == MPG123_OK);
  }
  mpg123_delete(handle);
  return pcm;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each file is written into a temporary directory and decoded the first time a test asks for
// it, once per process: CTest runs every test in a process of its own, and most need only one.
class AssetMedia : public testing::Test {
 protected:
  static void TearDownTestSuite() { fs::remove_all(dir()); }

  static const fs::path& dir() {
    static const fs::path path = [] {
      const fs::path made =
          fs::temp_directory_path() / ("tolvek_media_" + std::to_string(getpid()));
      fs::create_directories(made);
      return made;
    }();
    return path;
  }

  struct Written {
    std::string error;
    Clip clip;
    Pcm music;
  };

  static const Written& clip_file() {
    static const Written written = [] {
      const std::string path = (dir() / "forest.avi").string();
      const std::string error = write_forest_clip(path);
      return Written{error, decode_clip(path), {}};
    }();
    return written;
  }

  static const Written& music_file() {
    static const Written written = [] {
      const std::string path = (dir() / "final.mp3").string();
      const std::string error = write_soundtrack(path);
      return Written{error, {}, decode_mp3(path)};
    }();
    return written;
  }

  // The decoded clip and soundtrack, or null (with the writer's reason reported) when the file
  // could not be written or decoded.
  static const Clip* clip() {
    if (!clip_file().error.empty()) ADD_FAILURE() << clip_file().error;
    return clip_file().clip.decoded_frames > 0 ? &clip_file().clip : nullptr;
  }
  static const Pcm* music() {
    if (!music_file().error.empty()) ADD_FAILURE() << music_file().error;
    return music_file().music.rate > 0 && !music_file().music.samples.empty() ? &music_file().music
                                                                              : nullptr;
  }
};

TEST_F(AssetMedia, ClipIsMotionJpegAviOfTheScenesSizeAtTwentyFiveFrames) {
  const Clip* clip = AssetMedia::clip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->container, "avi");
  EXPECT_EQ(clip->codec, AV_CODEC_ID_MJPEG);
  // The scene shows the top-left 256 x 144 pixels doubled.
  EXPECT_EQ(clip->width, 256);
  EXPECT_EQ(clip->height, 144);
  EXPECT_EQ(clip->rate.num, 25 * clip->rate.den);
  // At least the 16 s of its block, and every declared frame decodes.
  EXPECT_GE(clip->declared_frames, 400);
  EXPECT_EQ(clip->decoded_frames, clip->declared_frames);
}

TEST_F(AssetMedia, ClipFramesArePicturesThatMove) {
  const Clip* clip = AssetMedia::clip();
  ASSERT_NE(clip, nullptr);
  ASSERT_GE(clip->luma.size(), 300u);
  const std::vector<uint8_t>& middle = clip->luma[200];
  double mean = 0, var = 0;
  for (uint8_t v : middle) mean += v;
  mean /= static_cast<double>(middle.size());
  for (uint8_t v : middle) var += (v - mean) * (v - mean);
  EXPECT_GT(std::sqrt(var / static_cast<double>(middle.size())), 25.0) << "flat frame";
  EXPECT_GT(mean, 40.0);
  EXPECT_LT(mean, 200.0);
  // A second later the trees have drifted and swayed: many pixels differ.
  const std::vector<uint8_t>& later = clip->luma[225];
  int changed = 0;
  for (size_t i = 0; i < middle.size(); ++i) changed += std::abs(middle[i] - later[i]) > 12;
  EXPECT_GT(changed, static_cast<int>(middle.size() / 10));
}

TEST_F(AssetMedia, SoundtrackIsStereoAt44100HzAndOutlastsTheShow) {
  const Pcm* music = AssetMedia::music();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->rate, 44100);
  EXPECT_EQ(music->channels, 2);
  EXPECT_GE(music->seconds(), 243.0);
  EXPECT_LE(music->seconds(), 250.0);
}

TEST_F(AssetMedia, KicksStartOnEveryJitterBeat) {
  const Pcm* music = AssetMedia::music();
  ASSERT_NE(music, nullptr);
  for (const auto& table :
       {std::span<const double>(GLITCH_BEATS_A), std::span<const double>(GLITCH_BEATS_B)}) {
    for (double beat : table) {
      const Pcm::Onset kick = music->low_onset(beat);
      EXPECT_NEAR(kick.time, beat, 0.010) << "beat " << beat;
      EXPECT_LT(kick.before, 0.03) << "no clear kick at " << beat;
    }
  }
}

TEST_F(AssetMedia, SoundtrackRisesSoftlyPlaysThroughAndFadesOut) {
  const Pcm* music = AssetMedia::music();
  ASSERT_NE(music, nullptr);
  EXPECT_LT(music->rms(0.0, 0.5), 0.01) << "soft start";
  for (double t = 4.0; t < 236.0; t += 4.0)
    EXPECT_GT(music->rms(t, t + 4.0), 0.03) << "quiet stretch at " << t << " s";
  EXPECT_LT(music->rms(240.0, 242.0), 0.5 * music->rms(230.0, 232.0)) << "fade";
  EXPECT_LT(music->rms(243.5, 244.5), 0.002) << "silent after the show";
}

// Mastered as players and video sites expect: -14 LUFS within 1 LU, true peak at most -1 dBTP,
// measured on what the decoder gives back (the encoder may overshoot the master's peaks).
TEST_F(AssetMedia, SoundtrackIsMasteredForPlayersAndVideoSites) {
  const Pcm* music = AssetMedia::music();
  ASSERT_NE(music, nullptr);
  ASSERT_EQ(music->channels, 2);
  std::vector<float> left(music->frames()), right(music->frames());
  for (size_t n = 0; n < music->frames(); ++n) {
    left[n] = music->samples[2 * n] / 32768.0f;
    right[n] = music->samples[2 * n + 1] / 32768.0f;
  }
  EXPECT_NEAR(music_loudness(left, right), -14.0, 1.0);
  EXPECT_LE(music_true_peak(left, right), -1.0);
}

TEST_F(AssetMedia, SecondRunWritesTheSameBytes) {
  ASSERT_EQ(clip_file().error, "");
  ASSERT_EQ(music_file().error, "");
  const fs::path again = dir() / "again";
  fs::create_directories(again);
  ASSERT_EQ(write_forest_clip((again / "forest.avi").string()), "");
  ASSERT_EQ(write_soundtrack((again / "final.mp3").string()), "");
  for (const char* name : {"forest.avi", "final.mp3"}) {
    const std::string first = read_bytes(dir() / name);
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_TRUE(first == read_bytes(again / name)) << name << " differs between runs";
  }
}

// A path that cannot be created, and a device that takes no data (a full disk): each writer
// reports a one-line reason instead of success.
TEST(AssetMediaErrors, UnwritableOrFullTargetGivesAOneLineReason) {
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {{"/nonexistent_tolvek_dir/file", "cannot create file: "},
                             {fs::temp_directory_path().string(), "cannot create file: "}};
  if (fs::exists("/dev/full")) cases.push_back({"/dev/full", "cannot write file: "});
  for (const Case& c : cases)
    for (auto writer : {write_forest_clip, write_soundtrack}) {
      const std::string error = writer(c.path);
      EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.path << ": " << error;
      EXPECT_GT(error.size(), c.reason.size()) << c.path;
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.path;
    }
}

}  // namespace
