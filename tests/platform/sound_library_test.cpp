#include "platform/sound_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/platform/sound_test_support.h"

namespace {

// Everything SDL's disk driver wrote, as 16-bit samples.
std::vector<int16_t> read_samples(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
  return samples;
}

// Index of the first frame with a non-zero sample (the count of frames when all are zero).
size_t first_sound(const std::vector<int16_t>& samples, int channels) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) return i / channels;
  }
  return samples.size() / channels;
}

// Waits until the disk driver's file holds at least `bytes`, or gives up after 20 s.
void wait_for_output(const std::string& file, uintmax_t bytes) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code error;
  while (std::filesystem::file_size(file, error) < bytes || error) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the output stopped growing";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

// With SDL's disk driver the output is exactly libmpg123's decode of the file at the file's own
// rate and channel count, and a looping stream goes on from the top past the file's end.
struct DiskCase {
  const char* name;
  int rate;
  int channels;
  unsigned mode;
};

class SoundDiskOutput : public SoundTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(SoundDiskOutput, WritesTheDecodedFileThenLoopsOrFallsSilent) {
  const DiskCase& c = GetParam();
  const std::string output = path("out.raw");
  use_disk_driver(output, "0");

  const std::string mp3 = sweep("sweep.mp3", c.rate, c.channels, 1.5);
  const DecodedAudio decoded = decode_mp3(mp3);
  ASSERT_EQ(decoded.rate, c.rate);
  ASSERT_EQ(decoded.channels, c.channels);
  ASSERT_GT(decoded.frames(), static_cast<size_t>(c.rate));

  ASSERT_TRUE(sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS));
  ASSERT_TRUE(sound_stream_set_buffer_size(1000));
  SoundStream* stream = sound_stream_open_file(mp3.c_str(), c.mode, 0);
  ASSERT_NE(stream, nullptr) << sound_get_error();
  ASSERT_EQ(sound_stream_play(SOUND_FREE, stream), 0);
  // The whole file, then a second more.
  const size_t wanted = decoded.samples.size() + static_cast<size_t>(c.rate) * c.channels;
  wait_for_output(output, (wanted + decoded.samples.size()) * sizeof(int16_t));
  sound_close();

  // Silence the device wrote before the stream was started is skipped on both sides.
  const std::vector<int16_t> written = read_samples(output);
  const size_t channels = static_cast<size_t>(c.channels);
  const size_t written_start = first_sound(written, c.channels) * channels;
  const size_t decoded_start = first_sound(decoded.samples, c.channels) * channels;
  std::vector<int16_t> expected(decoded.samples.begin() + decoded_start, decoded.samples.end());
  if ((c.mode & SOUND_LOOP_NORMAL) != 0) {
    expected.insert(expected.end(), decoded.samples.begin(), decoded.samples.end());
  } else {
    expected.resize(expected.size() + decoded.samples.size(), 0);
  }
  expected.resize(wanted - decoded_start);
  ASSERT_GE(written.size(), written_start + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(written[written_start + i], expected[i])
        << "sample " << i << " of " << expected.size() << ", file length "
        << decoded.samples.size() - decoded_start;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SoundDiskOutput,
    ::testing::Values(DiskCase{"Stereo44k", 44100, 2, SOUND_LOOP_NORMAL | SOUND_2D | SOUND_MPEGACCURATE},
                      DiskCase{"Mono44k", 44100, 1, SOUND_LOOP_NORMAL | SOUND_2D},
                      DiskCase{"Stereo22k", 22050, 2, SOUND_LOOP_NORMAL | SOUND_MPEGACCURATE},
                      DiskCase{"Mono22k", 22050, 1, SOUND_LOOP_NORMAL | SOUND_MPEGACCURATE},
                      DiskCase{"Stereo44kOnce", 44100, 2, SOUND_2D}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return info.param.name; });

// Waits until the stream's output has taken `callbacks` buffers, or gives up after 20 s.
SoundStreamStats wait_for_callbacks(const SoundStream* stream, int64_t callbacks) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  SoundStreamStats stats = sound_stream_stats(stream);
  while (stats.callbacks < callbacks && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stats = sound_stream_stats(stream);
  }
  EXPECT_GE(stats.callbacks, callbacks) << "the output stopped asking for sound";
  return stats;
}

// The music's position counts the frames of the file handed to the output, not the silence
// after the end of a stream that does not loop; a stream the library no longer holds has no
// figures.
TEST_F(SoundTest, StatsCountTheMusicHandedOutNotTheSilenceAfterIt) {
  use_disk_driver(path("out.raw"), "0");
  const std::string mp3 = sweep("once.mp3", 22050, 1, 0.5);
  const size_t file_frames = decode_mp3(mp3).frames();
  ASSERT_GT(file_frames, 0u);

  ASSERT_TRUE(sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS));
  SoundStream* stream = sound_stream_open_file(mp3.c_str(), SOUND_2D, 0);
  ASSERT_NE(stream, nullptr) << sound_get_error();
  EXPECT_EQ(sound_stream_stats(stream).callbacks, 0);
  ASSERT_EQ(sound_stream_play(SOUND_FREE, stream), 0);
  const int buffer = 2048;  // 93 ms at 22050 Hz
  const SoundStreamStats stats =
      wait_for_callbacks(stream, static_cast<int64_t>(file_frames) / buffer + 8);
  EXPECT_EQ(stats.rate, 22050);
  EXPECT_EQ(stats.buffer_frames, buffer);
  EXPECT_EQ(stats.held_frames, buffer * 7 / 4);
  EXPECT_EQ(stats.frames_played, static_cast<int64_t>(file_frames));
  EXPECT_GT(stats.last_callback_ns, 0);
  // The disk driver paces itself: no device clock for the demo clock to follow.
  EXPECT_FALSE(stats.clocked);
  // The disk driver asks as fast as the callback returns: nowhere near every call is late.
  EXPECT_LT(stats.late_callbacks * 2, stats.callbacks);

  sound_stream_close(stream);
  EXPECT_EQ(sound_stream_stats(stream).callbacks, 0);
  EXPECT_EQ(sound_stream_stats(nullptr).rate, 0);
}

// An output that waits longer between callbacks than it holds (the buffer just filled and most
// of one more) has run dry: every call after the first is late, and the longest gap shows by how
// much.
TEST_F(SoundTest, CallbacksFurtherApartThanTheOutputHoldsAreLate) {
  use_disk_driver(path("out.raw"), "250");  // 1.75 buffers of 4096 frames at 44.1 kHz: 163 ms
  ASSERT_TRUE(sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS));
  SoundStream* stream =
      sound_stream_open_file(sweep("loop.mp3", 44100, 2, 0.5).c_str(), SOUND_LOOP_NORMAL, 0);
  ASSERT_NE(stream, nullptr) << sound_get_error();
  ASSERT_EQ(sound_stream_play(SOUND_FREE, stream), 0);
  const SoundStreamStats stats = wait_for_callbacks(stream, 5);
  // A callback may land between the two counters being read.
  EXPECT_GE(stats.late_callbacks, stats.callbacks - 1);
  EXPECT_LE(stats.late_callbacks, stats.callbacks);
  EXPECT_GE(stats.longest_gap_ms, 250.0);
  EXPECT_GE(stats.late_gap_ms[0], 250.0);  // each late one is listed with its gap
  EXPECT_EQ(stats.late_gap_at[0], 4096);
  EXPECT_EQ(stats.frames_played, stats.callbacks * 4096);
}

// Files that cannot be streamed give their own error code and no stream.
TEST_F(SoundTest, OpenFileReportsWhyAFileCannotBeStreamed) {
  std::ofstream(path("empty.mp3")).close();
  std::filesystem::create_directories(path("folder.mp3"));
  const struct {
    std::string file;
    int error;
  } cases[] = {
      {path("missing.mp3"), SOUND_ERR_FILE_NOT_FOUND},
      {path("no_folder/final.mp3"), SOUND_ERR_FILE_NOT_FOUND},
      {text_file("text.mp3"), SOUND_ERR_FILE_FORMAT},
      {path("empty.mp3"), SOUND_ERR_FILE_FORMAT},
      {path("folder.mp3"), SOUND_ERR_FILE_BAD},
  };
  ASSERT_TRUE(sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS));
  for (const auto& c : cases) {
    EXPECT_EQ(sound_stream_open_file(c.file.c_str(), SOUND_LOOP_NORMAL | SOUND_MPEGACCURATE, 0),
              nullptr)
        << c.file;
    EXPECT_EQ(sound_get_error(), c.error) << c.file;
  }
  // A good file still opens after the failures.
  EXPECT_NE(sound_stream_open_file(sweep("good.mp3", 22050, 1, 0.5).c_str(), SOUND_LOOP_NORMAL, 0),
            nullptr);
}

// Calls out of order or with values out of range fail with their codes and change nothing.
TEST_F(SoundTest, CallsOutOfOrderOrOutOfRangeFailWithTheirCodes) {
  const std::string mp3 = sweep("tone.mp3", 44100, 2, 0.5);
  EXPECT_EQ(sound_stream_open_file(mp3.c_str(), SOUND_LOOP_NORMAL, 0), nullptr);
  EXPECT_EQ(sound_get_error(), SOUND_ERR_UNINITIALIZED);
  EXPECT_EQ(sound_stream_play(SOUND_FREE, nullptr), -1);
  EXPECT_EQ(sound_get_error(), SOUND_ERR_UNINITIALIZED);
  EXPECT_FALSE(sound_init(0, 32, 0));
  EXPECT_EQ(sound_get_error(), SOUND_ERR_INVALID_PARAM);
  EXPECT_FALSE(sound_init(44100, 0, 0));
  EXPECT_EQ(sound_get_error(), SOUND_ERR_INVALID_PARAM);
  EXPECT_FALSE(sound_stream_set_buffer_size(0));
  EXPECT_EQ(sound_get_error(), SOUND_ERR_INVALID_PARAM);

  ASSERT_TRUE(sound_set_driver(0));
  ASSERT_TRUE(sound_init(44100, 2, SOUND_INIT_GLOBALFOCUS));
  EXPECT_FALSE(sound_init(44100, 2, 0));
  EXPECT_EQ(sound_get_error(), SOUND_ERR_BUSY);
  EXPECT_FALSE(sound_set_driver(0));
  EXPECT_EQ(sound_get_error(), SOUND_ERR_BUSY);
  EXPECT_EQ(sound_stream_open_file(mp3.c_str(), SOUND_LOOP_NORMAL, 100), nullptr);
  EXPECT_EQ(sound_get_error(), SOUND_ERR_INVALID_PARAM);

  // Two channels. SDL's dummy output opens one device at a time, so a second stream on the
  // free channel cannot start there.
  SoundStream* first = sound_stream_open_file(mp3.c_str(), SOUND_LOOP_NORMAL, 0);
  SoundStream* second = sound_stream_open_file(mp3.c_str(), SOUND_LOOP_NORMAL, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sound_stream_play(2, first), -1);
  EXPECT_EQ(sound_get_error(), SOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(sound_stream_play(1, first), 1);
  EXPECT_EQ(sound_stream_play(SOUND_FREE, first), 1);  // already playing there
  EXPECT_EQ(sound_stream_play(1, second), -1);
  EXPECT_EQ(sound_get_error(), SOUND_ERR_CHANNEL_ALLOC);
  EXPECT_EQ(sound_stream_play(0, second), -1);
  EXPECT_EQ(sound_get_error(), SOUND_ERR_PLAY);

  // Closing frees everything: the library starts again from scratch, here with one channel.
  sound_close();
  sound_close();
  ASSERT_TRUE(sound_init(44100, 1, 0));
  first = sound_stream_open_file(mp3.c_str(), SOUND_LOOP_NORMAL, 0);
  second = sound_stream_open_file(mp3.c_str(), SOUND_LOOP_NORMAL, 0);
  EXPECT_EQ(sound_stream_play(SOUND_FREE, first), 0);
  EXPECT_EQ(sound_stream_play(SOUND_FREE, second), -1);
  EXPECT_EQ(sound_get_error(), SOUND_ERR_CHANNEL_ALLOC);
  // Closing a playing stream gives its channel back.
  sound_stream_close(first);
  sound_stream_close(nullptr);
  EXPECT_EQ(sound_stream_play(SOUND_FREE, second), 0);
}

// An output that cannot be opened fails the start, and the library stays closed.
TEST_F(SoundTest, InitFailsWithoutAUsableOutput) {
  use_driver("no_such_audio_driver");
  EXPECT_FALSE(sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS));
  EXPECT_EQ(sound_get_error(), SOUND_ERR_INIT);
  use_driver("dummy");
  EXPECT_FALSE(sound_set_driver(1000) && sound_init(44100, 32, 0));
  EXPECT_EQ(sound_get_error(), SOUND_ERR_INIT);
  ASSERT_TRUE(sound_set_driver(0));
  EXPECT_TRUE(sound_init(44100, 32, 0));
}

// The process may end while the music plays (the quit sequence exits from the frame loop):
// the exit hook stops the audio thread before the stream is torn down.
TEST_F(SoundTest, ExitWhilePlayingEndsCleanly) {
  const std::string mp3 = sweep("tone.mp3", 44100, 2, 0.5);
  EXPECT_EXIT(
      {
        sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS);
        sound_stream_play(SOUND_FREE, sound_stream_open_file(mp3.c_str(), SOUND_LOOP_NORMAL, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
