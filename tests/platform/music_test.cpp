#include "platform/music.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/sound_library.h"
#include "tests/platform/sound_test_support.h"

// Every code of the table has its text; anything past the table, negative codes seen as
// unsigned among them, is "Unknown error".
TEST(MusicErrorText, EveryCodeOfTheTableAndNothingPastIt) {
  const struct {
    unsigned code;
    const char* text;
  } cases[] = {
      {0, "No errors"},
      {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
      {2, "This command failed because FSOUND_Init was not called"},
      {3, "Error initializing output device."},
      {4, "The output device is already in use and cannot be reused."},
      {5, "Playing the sound failed."},
      {6, "Soundcard does not support the features needed for this soundsystem (16bit stereo output)"},
      {7, "Error setting cooperative level for hardware."},
      {8, "Error creating hardware sound buffer."},
      {9, "File not found"},
      {10, "Unknown file format"},
      {11, "Error loading file"},
      {12, "Not enough memory "},
      {13, "The version number of this file format is not supported"},
      {14, "An invalid parameter was passed to this function"},
      {15, "Tried to use an EAX command on a non EAX enabled channel or output."},
      {16, "Failed to allocate a new channel"},
      {17, "Recording not supported on this device"},
      {18, "Required Mediaplayer codec is not installed"},
      {19, "Unknown error"},
      {20, "Unknown error"},
      {1000, "Unknown error"},
      {static_cast<unsigned>(-1), "Unknown error"},
      {UINT_MAX - 18, "Unknown error"},
  };
  for (const auto& c : cases) EXPECT_STREQ(music_error_text(c.code), c.text) << c.code;
}

// The check is "below 3.63": exactly 3.63 passes, and the library's own version does.
TEST(MusicVersion, AcceptsThreePointSixtyThreeAndAboveOnly) {
  const char* wrong = "Wrong DLL version!\nShould be 3.63\n";
  const struct {
    float version;
    const char* text;
  } cases[] = {
      {3.63f, ""}, {3.64f, ""}, {4.0f, ""}, {3.6299999f, wrong}, {3.62f, wrong}, {0.0f, wrong},
  };
  for (const auto& c : cases) EXPECT_EQ(music_version_text(c.version), c.text) << c.version;
  EXPECT_EQ(music_version_text(sound_get_version()), "");
}

using MusicTest = SoundTest;

// The show's start: the library opens, the stream plays, and its position, nothing before it
// plays, moves on with what the output has taken.
TEST_F(MusicTest, StartsTheLibraryAndPlaysTheFile) {
  EXPECT_EQ(music_position(), 0.0);
  EXPECT_EQ(music_output_position().handed_out, 0);
  ASSERT_EQ(music_try_init(), "");
  EXPECT_EQ(music_try_play(sweep("final.mp3", 44100, 2, 0.5).c_str()), "");
  EXPECT_EQ(sound_get_error(), SOUND_ERR_NONE);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (music_output_stats().callbacks < 3 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const SoundStreamStats stats = music_output_stats();
  ASSERT_GE(stats.callbacks, 3);
  EXPECT_EQ(stats.rate, 44100);
  EXPECT_EQ(stats.buffer_frames, 4096);
  const double position = music_position();
  EXPECT_GE(position, static_cast<double>(stats.frames_played) / 44100);
  EXPECT_LT(position, 10.0);
  // What the demo clock is told: the output's figures, and no clock to follow on the dummy
  // driver.
  const OutputPosition output = music_output_position();
  EXPECT_FALSE(output.clocked);
  EXPECT_EQ(output.rate, 44100);
  EXPECT_EQ(output.held, 7168);
  EXPECT_GE(output.handed_out, stats.frames_played);
  EXPECT_GT(output.callback_at, 0);
}

// Each failure gives its table text with a line break, and the library is closed after it,
// so a new start succeeds.
TEST_F(MusicTest, FailuresGiveTheTableTextAndCloseTheLibrary) {
  const struct {
    std::string file;
    const char* text;
  } cases[] = {
      {path("missing.mp3"), "File not found\n"},
      {text_file("text.mp3"), "Unknown file format\n"},
      {path(""), "Error loading file\n"},  // the scratch folder itself
  };
  for (const auto& c : cases) {
    ASSERT_EQ(music_try_init(), "");
    EXPECT_EQ(music_try_play(c.file.c_str()), c.text) << c.file;
  }
  use_driver("no_such_audio_driver");
  EXPECT_EQ(music_try_init(), "Error initializing output device.\n");
  use_driver("dummy");
  EXPECT_EQ(music_try_init(), "");
}

// A stream that opens but cannot start (here SDL's dummy output is already taken) is a
// failure, not a silent show.
TEST_F(MusicTest, AStreamThatCannotStartIsAFailure) {
  ASSERT_EQ(music_try_init(), "");
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  const SDL_AudioDeviceID taken = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  ASSERT_NE(taken, 0u) << SDL_GetError();
  EXPECT_EQ(music_try_play(sweep("final.mp3", 44100, 2, 0.5).c_str()), "Playing the sound failed.\n");
  SDL_CloseAudioDevice(taken);
}

// The real calls end the process with code 1. Without a display to show the box, the text
// goes to standard error as one line naming what failed.
TEST_F(MusicTest, FailuresExitWithCodeOneAndOneLineOnStandardError) {
  const std::string missing = path("final.mp3");
  const auto no_display = [] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  };
  EXPECT_EXIT(
      {
        no_display();
        music_init();
        music_play(missing.c_str());
      },
      ::testing::ExitedWithCode(1), missing + ": File not found\n");
  EXPECT_EXIT(
      {
        no_display();
        use_driver("no_such_audio_driver");
        music_init();
      },
      ::testing::ExitedWithCode(1), "sound library: Error initializing output device.\n");
  EXPECT_EXIT(
      {
        no_display();
        music_fail("sound library", music_version_text(3.0f));
      },
      ::testing::ExitedWithCode(1), "sound library: Wrong DLL version! Should be 3.63\n");
}
