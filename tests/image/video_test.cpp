#include "image/video.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/video_fixture.h"

namespace fs = std::filesystem;
using testing::HasSubstr;
using video_fixture::Clip;
using video_fixture::Codec;

namespace {

// Largest channel error each codec may show against the source picture (the lossy ones
// measured at 8 and 11 on these pictures).
int tolerance(Codec codec) { return codec == Codec::bgr24 ? 0 : 14; }

// Largest channel difference between the decoded Image and frame `frame` of the clip turned
// upright and mirrored left to right: Image (x, y) shows source (width - 1 - x, y).
int frame_error(Image image, const Clip& clip, int frame) {
  int worst = 0;
  for (int y = 0; y < clip.height; ++y) {
    for (int x = 0; x < clip.width; ++x) {
      const uint32_t want = video_fixture::picture(clip, clip.width - 1 - x, y, frame);
      const uint32_t got = image.pixels[y * image.width + x];
      if (got >> 24 != 0) return 255;  // alpha must stay 0
      for (int shift = 0; shift < 24; shift += 8) {
        worst = std::max(worst, std::abs(int(want >> shift & 255) - int(got >> shift & 255)));
      }
    }
  }
  return worst;
}

// The frame of the clip the Image is closest to; frames differ by 18 in blue throughout.
int shown_frame(Image image, const Clip& clip) {
  int best = -1;
  int64_t best_error = INT64_MAX;
  for (int frame = 0; frame < clip.frames; ++frame) {
    int64_t error = 0;
    for (int y = 0; y < clip.height; ++y) {
      for (int x = 0; x < clip.width; ++x) {
        const uint32_t want = video_fixture::picture(clip, clip.width - 1 - x, y, frame);
        error += std::abs(int(want & 255) - int(image.pixels[y * image.width + x] & 255));
      }
    }
    if (error < best_error) {
      best = frame;
      best_error = error;
    }
  }
  return best;
}

// True when the Image shows frame `frame`, upright and mirrored, within the codec's error.
testing::AssertionResult shows(Image image, const Clip& clip, int frame) {
  const int shown = shown_frame(image, clip);
  const int error = frame_error(image, clip, frame);
  if (shown == frame && error <= tolerance(clip.codec)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "wanted frame " << frame << ", closest is " << shown
                                     << ", largest channel error " << error;
}

bool all_equal(Image image, uint32_t value) {
  return std::all_of(image.pixels, image.pixels + image.count,
                     [value](uint32_t p) { return p == value; });
}

// Each test writes its clips into a fresh temporary directory and frees what it opened.
class Video : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("tolvek_video_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (Image& image : images_) gtex_free(image);
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string write(const Clip& clip) {
    const std::string file = path(std::string(clip.name) + ".avi");
    EXPECT_TRUE(video_fixture::write_clip(file, clip)) << clip.name;
    return file;
  }

  // Opens the file with video_open, keeping the Image to free and what went to stderr.
  Image open(const std::string& file) {
    testing::internal::CaptureStderr();
    images_.push_back(video_open(file.c_str()));
    stderr_ = testing::internal::GetCapturedStderr();
    return images_.back();
  }

  fs::path dir_;
  std::vector<Image> images_;
  std::string stderr_;
};

const Clip clips[] = {
    {"bgr24_odd", Codec::bgr24, 7, 5, 25, 6},          // rows of 21 bytes and 3 of padding
    {"bgr24_even_padded", Codec::bgr24, 6, 4, 15, 8},  // rows of 18 bytes and 2 of padding
    {"bgr24_unpadded", Codec::bgr24, 8, 3, 10, 3},     // rows of 24 bytes
    {"mjpeg_odd", Codec::mjpeg, 33, 17, 25, 6},        // a lone chroma column at the edge
    {"mjpeg_even", Codec::mjpeg, 32, 16, 12, 5},       // 83.3 ms a frame
    {"mpeg4_gop4", Codec::mpeg4, 32, 32, 25, 10, 4},   // predicted frames between key frames
};

TEST_F(Video, ClipsPlayUprightAndMirroredFrameByFrame) {
  for (const Clip& clip : clips) {
    SCOPED_TRACE(clip.name);
    Image image = open(write(clip));
    EXPECT_EQ(stderr_, "");
    ASSERT_EQ(image.width, clip.width);
    ASSERT_EQ(image.height, clip.height);
    EXPECT_TRUE(all_equal(image, 0));
    EXPECT_EQ(video_state.frameCount, clip.frames);
    // The duration of all frames in whole ms, divided by the count.
    const int duration_ms = (clip.frames * 1000 + clip.fps / 2) / clip.fps;
    EXPECT_EQ(video_state.msPerFrame, duration_ms / clip.frames);

    for (int frame = 0; frame < clip.frames; ++frame) {
      video_frame(image, frame);
      EXPECT_TRUE(shows(image, clip, frame));
    }
    // Playing in order seeks once, to the start; after the last frame the clip starts over.
    EXPECT_EQ(video_decoder_seek_count(video_state.decoder), 1);
    video_frame(image, 0);
    EXPECT_TRUE(shows(image, clip, 0));
  }
}

// Key frames of the MPEG-4 clip are 0, 4 and 8: a jump seeks only when the frame lies behind
// the decoder or a key frame lies between the two.
TEST_F(Video, RandomAccessSeeksToKeyFramesOnlyWhenNeeded) {
  const Clip clip = {"mpeg4_random", Codec::mpeg4, 32, 32, 25, 12, 4};
  Image image = open(write(clip));
  struct Step {
    int frame;
    int seeks;  // total after the request
  };
  const Step steps[] = {{5, 1}, {6, 1}, {7, 1}, {9, 2}, {10, 2}, {2, 3}, {3, 3},
                        {3, 3}, {0, 4}, {2, 4}, {6, 5}, {11, 6}, {1, 7}};
  for (const Step& step : steps) {
    video_frame(image, step.frame);
    EXPECT_TRUE(shows(image, clip, step.frame));
    EXPECT_EQ(video_decoder_seek_count(video_state.decoder), step.seeks) << step.frame;
  }
}

TEST_F(Video, FramesOutsideTheClipLeaveThePictureAsItWas) {
  const Clip clip = {"outside", Codec::bgr24, 5, 3, 25, 4};
  Image image = open(write(clip));
  video_frame(image, 2);
  for (int frame : {-1, 4, INT_MAX, INT_MIN}) {
    video_frame(image, frame);
    EXPECT_TRUE(shows(image, clip, 2)) << frame;
  }
}

TEST_F(Video, ClipThatCannotBeOpenedGivesTheMessageAndABlackPicture) {
  std::ofstream(path("notes.avi")) << "these are notes, not a video\n";
  std::ofstream(path("empty.avi")).close();
  for (const char* name : {"missing.avi", "notes.avi", "empty.avi"}) {
    SCOPED_TRACE(name);
    Image image = open(path(name));
    EXPECT_THAT(stderr_, HasSubstr("Error: Failed to open avi stream\n"));
    EXPECT_THAT(stderr_, HasSubstr(path(name) + ": "));
    EXPECT_EQ(image.width, VIDEO_FALLBACK_WIDTH);
    EXPECT_EQ(image.height, VIDEO_FALLBACK_HEIGHT);
    VideoClock clock;
    video_frame(image, video_clock_next(clock));
    video_frame(image, 0);
    EXPECT_TRUE(all_equal(image, 0));
  }
}

// The fourcc of the Motion JPEG clip changed to one no decoder knows: the stream opens, the
// decoder does not.
TEST_F(Video, CodecWithoutDecoderGivesTheFrameMessageAndABlackPicture) {
  const Clip clip = {"unknown_codec", Codec::mjpeg, 8, 8, 25, 3};
  const std::string file = write(clip);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t header_end = std::min<size_t>(bytes.size(), 2048);
  for (size_t at = bytes.find("MJPG"); at < header_end; at = bytes.find("MJPG", at)) {
    bytes.replace(at, 4, "QQZZ");
  }
  std::ofstream(file, std::ios::binary) << bytes;

  Image image = open(file);
  EXPECT_THAT(stderr_, HasSubstr("Error: Failed to open AVI frame\n"));
  EXPECT_THAT(stderr_, HasSubstr(file + ": no decoder"));
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.height, 8);
  EXPECT_EQ(video_state.frameCount, 3);
  video_frame(image, 1);
  EXPECT_TRUE(all_equal(image, 0));
}

// A clip cut off in its fourth frame (index and all later frames lost): the frames that are
// there decode, the lost ones leave the picture alone instead of handing out a bad frame.
TEST_F(Video, TruncatedClipKeepsThePictureForLostFrames) {
  const Clip clip = {"truncated", Codec::bgr24, 64, 32, 25, 8};
  const std::string file = write(clip);
  const uintmax_t chunk = 64 * 32 * 3 + 8;  // one frame's chunk: header and rows
  const uintmax_t index = 8 + 16 * 8;       // the index at the end: header and 8 entries
  fs::resize_file(file, fs::file_size(file) - index - chunk * 9 / 2);
  Image image = open(file);
  EXPECT_EQ(video_state.frameCount, 8);
  const int requested_and_shown[][2] = {{2, 2}, {3, 2}, {6, 2}, {0, 0}, {7, 0}};
  for (const auto& [frame, shown] : requested_and_shown) {
    video_frame(image, frame);
    EXPECT_TRUE(shows(image, clip, shown)) << frame;
  }
}

// A hand-made 3x2 bitmap with a two-entry colour table and rows of 9 bytes padded to 12 with
// junk: the table and the padding are skipped, the last pixel of dst is written first.
TEST(VideoConvert, SkipsColourTableAndRowPadding) {
  const uint32_t junk = 0xEEEEEEEE;
  std::vector<uint8_t> bytes(sizeof(BitmapInfoHeader) + 8 + 24, 0xEE);
  BitmapInfoHeader header{};
  header.size = 40;
  header.width = 3;
  header.height = 2;
  header.planes = 1;
  header.bitCount = 24;
  header.colorsUsed = 2;
  std::copy_n(reinterpret_cast<const uint8_t*>(&header), sizeof header, bytes.begin());
  const uint8_t rows[2][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9},  // bottom row, blue green red
                              {10, 11, 12, 13, 14, 15, 16, 17, 18}};
  for (int y = 0; y < 2; ++y) std::copy_n(rows[y], 9, bytes.begin() + 48 + 12 * y);
  const auto* bitmap = reinterpret_cast<const BitmapInfoHeader*>(bytes.data());

  Image image = gtex_create(3, 2, junk);
  video_convert_frame(image, bitmap);
  const uint32_t want[6] = {0x121110, 0x0F0E0D, 0x0C0B0A, 0x090807, 0x060504, 0x030201};
  EXPECT_EQ(std::vector<uint32_t>(image.pixels, image.pixels + 6),
            std::vector<uint32_t>(want, want + 6));

  Image other = gtex_create(2, 3, junk);
  video_convert_frame(other, bitmap);
  EXPECT_TRUE(all_equal(other, junk));
  gtex_free(image);
  gtex_free(other);
}

// A clip of 6 frames at 40 ms each (240 ms).
TEST(VideoClockTest, AdvancesByElapsedTicksAndRestartsAfterTheLastFrame) {
  struct Case {
    const char* name;
    int32_t clock;
    uint32_t previous;
    uint32_t now;
    int32_t msPerFrame;
    int frame;
    int32_t clock_after;
  };
  const Case cases[] = {
      {"first update passes the end", 0, 0, 5000000, 40, 0, 0},
      {"first update beyond 2^31 ticks", 0, 0, 3000000000u, 40, 0, 0},
      {"within the clip", 0, 1000, 1085, 40, 2, 85},
      {"last frame", 230, 1000, 1009, 40, 5, 239},
      {"end drops the time left over", 230, 1000, 1050, 40, 0, 0},
      {"pause resumes further on", 40, 1000, 1100, 40, 3, 140},
      {"tick counter wraps", 40, 0xFFFFFFF0u, 0x10, 40, 1, 72},
      {"no clip", 0, 0, 5000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoClock clock{c.clock, c.previous};
    EXPECT_EQ(video_clock_advance(clock, c.now, c.now + 1, 6, c.msPerFrame), c.frame);
    EXPECT_EQ(clock.clock, c.clock_after);
    EXPECT_EQ(clock.previousTick, c.now + 1);
  }
}

}  // namespace
