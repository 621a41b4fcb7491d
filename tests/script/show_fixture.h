// The show's data for tests that draw scenes: built once per test process from the data tree
// that the test run generates first, with the clip opened as the programs open it.
#pragma once

#include <filesystem>
#include <string>

#include "driver/startup.h"
#include "image/video.h"
#include "script/show_data.h"

namespace show_fixture {

inline constexpr uint32_t SEED = 1;

// True once the show's data is built; false when there is no generated tree to build it from.
inline bool ready() {
  static const bool built = [] {
    if (!std::filesystem::is_directory(TOLVEK_TEST_TREE)) return false;
    build_show_data(TOLVEK_TEST_TREE, SEED);
    video_image = video_open((std::string(TOLVEK_TEST_TREE) + "/" + VIDEO_CLIP).c_str());
    return true;
  }();
  return built;
}

}  // namespace show_fixture

#define REQUIRE_SHOW_DATA()   \
  if (!show_fixture::ready()) \
  GTEST_SKIP() << "no data tree at " << TOLVEK_TEST_TREE << " (ctest generates it first)"
