// Shared set-up of the sound tests: SDL's headless audio drivers chosen through the
// environment before the library starts, scratch files, and the library closed after each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sound_library.h"
#include "tests/platform/mp3_fixture.h"

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // parameterised names hold a slash
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvek_sound_" + std::to_string(getpid()) + "_" + test);
    std::filesystem::create_directories(dir_);
    use_driver("dummy");
  }

  // The library is closed and SDL's audio settings cleared, so no later test inherits them.
  void TearDown() override {
    sound_close();
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"}) {
      unsetenv(name);
    }
    std::filesystem::remove_all(dir_);
  }

  // SDL reads the driver when the library starts its audio system.
  static void use_driver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

  // SDL's disk driver, writing to `output` and waiting `delay_ms` after each buffer ("0":
  // as fast as the callback returns, not in real time).
  static void use_disk_driver(const std::string& output, const char* delay_ms) {
    use_driver("disk");
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", delay_ms, 1);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A sweep MP3 in the scratch folder; fails the test if lame cannot make it.
  std::string sweep(const std::string& name, int rate, int channels, double seconds) {
    const std::string file = path(name);
    EXPECT_TRUE(write_sweep_mp3(file, rate, channels, seconds)) << file;
    return file;
  }

  // A text file renamed .mp3.
  std::string text_file(const std::string& name) {
    const std::string file = path(name);
    std::ofstream(file) << "This is a plain text file, not an MPEG audio stream.\n";
    return file;
  }

  std::filesystem::path dir_;
};
