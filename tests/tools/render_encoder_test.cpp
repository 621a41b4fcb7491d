// The video writer driven directly: a file that fails at its last step is removed, and the
// nearest-neighbour enlargement.
#include "tools/render/render_encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// For each container, three frames are written, then a non-empty folder blocks the final rename.
// encoder_finish must report it, and the .part file must be gone afterwards.
TEST(VideoEncoder, AFileThatCannotBeFinishedIsRemoved) {
  if (!fs::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree";
  const fs::path scratch =
      fs::temp_directory_path() / ("tolvek_encoder_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  av_log_set_level(AV_LOG_QUIET);
  for (const VideoFormat format : {VideoFormat::Mp4, VideoFormat::Mkv}) {
    VideoSettings settings;
    settings.path = (scratch / (format == VideoFormat::Mp4 ? "a.mp4" : "a.mkv")).string();
    settings.music = std::string(TOLVEK_TEST_TREE) + "/music/final.mp3";
    settings.format = format;
    settings.width = 64;
    settings.height = 36;
    settings.fps = 10;
    VideoEncoder* encoder = nullptr;
    ASSERT_EQ(encoder_open(encoder, settings), "");
    const std::vector<uint32_t> frame(64 * 36, 0x336699);
    for (int j = 0; j < 3; ++j) ASSERT_EQ(encoder_write(*encoder, frame.data()), "");
    // While writing, the output lives under the target name plus ".part".
    EXPECT_TRUE(fs::exists(settings.path + ".part"));
    // A folder that is not empty has taken the name: the file cannot be moved there.
    fs::create_directories(fs::path(settings.path) / "taken");
    const std::string error = encoder_finish(*encoder);
    EXPECT_NE(error.find(settings.path + ": cannot rename"), std::string::npos) << error;
    encoder_close(encoder);
    // encoder_close takes the pointer by reference and clears it.
    EXPECT_EQ(encoder, nullptr);
    EXPECT_FALSE(fs::exists(settings.path + ".part"));
  }
  fs::remove_all(scratch);
}

TEST(VideoEncoder, EnlargingMakesEachPixelABlock) {
  const uint32_t source[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
  for (const int k : {1, 2, 3, 4}) {
    SCOPED_TRACE(k);
    // The extra five columns must keep 0xDEAD. Example: k = 2 gives stride 11, so columns 6 to 10
    // are untouched.
    const int stride = 3 * k + 5;  // rows of the destination are padded
    std::vector<uint32_t> dst(static_cast<size_t>(stride) * 2 * k, 0xDEAD);
    enlarge_nearest(dst.data(), stride, source, 3, 2, k);
    for (int y = 0; y < 2 * k; ++y) {
      for (int x = 0; x < stride; ++x) {
        // Each destination pixel maps back to source[y/k][x/k]. Example: k = 2, x = 3, y = 1 gives
        // source[0·3 + 1] = 2.
        const uint32_t want = x < 3 * k ? source[y / k * 3 + x / k] : 0xDEAD;
        ASSERT_EQ(dst[y * stride + x], want) << x << "," << y;
      }
    }
  }
}

// The extension must match exactly in lower case, and a bare ".mp4" with no name counts as none.
TEST(VideoEncoder, TheFormatComesFromTheExtension) {
  EXPECT_EQ(video_format_of("show.mp4"), VideoFormat::Mp4);
  EXPECT_EQ(video_format_of("out/show.mkv"), VideoFormat::Mkv);
  EXPECT_EQ(video_format_of("show.avi"), VideoFormat::None);
  EXPECT_EQ(video_format_of(".mp4"), VideoFormat::None);
  EXPECT_EQ(video_format_of("show.MP4"), VideoFormat::None);
}

}  // namespace
