// One checksum per block of the timeline: the frame a viewer sees at a fixed time and seed,
// played from demo time 0 at 10 frames a second. Each value was recorded after looking at
// its frame (demo_render --fps 10 --at T); a change to any scene's picture shows here.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/render_show.h"
#include "image/gtex_png.h"
#include "script/show_data.h"

namespace {

constexpr int FPS = 10;

struct Golden {
  int block;
  int frame;  // demo time frame / FPS
  uint32_t checksum;
};

// clang-format off
constexpr Golden GOLDEN[] = {
    { 1,   90, 0x5C533F19},  // 9.0 s: the plate risen to the top
    { 2,  230, 0x0CAEFB1C},  // 23.0 s: the swirled panel on the left
    { 3,  377, 0xC456C9E3},  // 37.7 s: the torus in its rise over the moon and the picture
    { 3,  575, 0x49009247},  // 57.5 s: the grid layers with caption 7
    { 4,  700, 0x2E72EE3D},  // 70.0 s: credits 2 in relief over the smeared, shaken clip
    { 4,  785, 0x1E45EFDD},  // 78.5 s: scattered clip, blurred credits 4, the light
    { 6,  800, 0x24B253E8},  // 80.0 s: the clip half sunk into noise
    { 5,  820, 0x0066D5A6},  // 82.0 s: greetings rising out of noise
    { 5,  998, 0x5A69366B},  // 99.8 s: greetings with dark grain
    { 8, 1194, 0x84660FCB},  // 119.4 s: the bird drawing, caption 2 fading out
    { 9, 1280, 0x0C23E937},  // 128.0 s: the third flash
    {10, 1335, 0xDF4443DA},  // 133.5 s: the tunnel in its negative
    {11, 1425, 0xAEFCE64B},  // 142.5 s: the energy texture's second pulse over the tunnel
    {12, 1445, 0x1143DA8D},  // 144.5 s: half faded to black
    {13, 1500, 0x79B63C25},  // 150.0 s: the sphere and its rays under the first caption
    {14, 1600, 0xED50F627},  // 160.0 s: the flicker showing the peace picture
    {15, 1655, 0x345339A5},  // 165.5 s: the lit metaballs fading back from their negative
    {16, 1707, 0xA3F54497},  // 170.7 s: the blur burst over the stroked metaballs
    {15, 1750, 0x0EDE159F},  // 175.0 s: the metaballs with their normal strokes
    {17, 1820, 0x6F5AC186},  // 182.0 s: the rotozoom with its two strips
    {18, 1890, 0x559F19FE},  // 189.0 s: the energy layer rising over the rotozoom
    {18, 1930, 0xC5757DF5},  // 193.0 s: the energy layer added to itself
    {19, 2100, 0x7266E58C},  // 210.0 s: the strands under the last caption
    {20, 2250, 0x02073CED},  // 225.0 s: the picture with its rays
    {21, 2310, 0x462ED426},  // 231.0 s: the dissolve to the closing picture
    {21, 2429, 0x7CD42CA3},  // 242.9 s: the closing picture, the last frame of the show
};
// clang-format on

// FNV-1a over the colour bytes of every pixel (the alpha byte is not part of the picture).
uint32_t checksum(const Image& image) {
  uint32_t hash = 2166136261u;
  for (int32_t i = 0; i < image.count; ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      hash = (hash ^ (image.pixels[i] >> shift & 0xFF)) * 16777619u;
    }
  }
  return hash;
}

// A mismatch hands over the case: the frame drawn, as a PNG in the working directory, and the
// demo_render command that draws the same frame again beside it.
std::string mismatch_report(const Golden& golden, const Image& frame) {
  char name[48];
  std::snprintf(name, sizeof name, "golden_block%02d_frame%04d", golden.block, golden.frame);
  const std::filesystem::path drawn =
      std::filesystem::current_path() / (std::string(name) + ".png");
  const std::filesystem::path again = drawn.parent_path() / (std::string(name) + "_render.png");
  char time[32];
  *std::to_chars(time, time + sizeof time - 1, golden.frame / double(FPS)).ptr = '\0';
  const std::string problem = gtex_save_png(drawn.string().c_str(), frame);
  return (problem.empty() ? "the frame is in " + drawn.string() : problem) +
         "; demo_render draws it with: " + TOLVEK_DEMO_RENDER + " --data " + TOLVEK_TEST_TREE +
         " --fps " + std::to_string(FPS) + " --at " + time + " -o " + again.string();
}

TEST(GoldenFrames, EveryBlockDrawsItsRecordedPicture) {
  if (!std::filesystem::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree";
  render_start(TOLVEK_TEST_TREE, RENDER_DEFAULT_SEED, false);
  int frame = 0;
  for (const Golden& golden : GOLDEN) {
    for (; frame <= golden.frame; ++frame) render_frame(frame / double(FPS));
    const uint32_t actual = checksum(back_image);
    if (actual == golden.checksum) continue;
    char hex[40];
    std::snprintf(hex, sizeof hex, "0x%08X, not 0x%08X", actual, golden.checksum);
    ADD_FAILURE() << "block " << golden.block << " at frame " << golden.frame << " gives " << hex
                  << ": " << mismatch_report(golden, back_image);
  }
}

// The report of a mismatch reproduces it: the command it prints draws the very frame it wrote.
TEST(GoldenFrames, AMismatchReportDrawsTheFrameAgain) {
  if (!std::filesystem::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree";
  render_start(TOLVEK_TEST_TREE, RENDER_DEFAULT_SEED, false);
  const Golden& golden = GOLDEN[0];
  for (int frame = 0; frame <= golden.frame; ++frame) render_frame(frame / double(FPS));
  const std::string report = mismatch_report(golden, back_image);
  const std::string marker = "demo_render draws it with: ";
  const size_t at = report.find(marker);
  ASSERT_NE(at, std::string::npos) << report;
  const std::string command = report.substr(at + marker.size());
  ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;

  std::string written = command.substr(command.rfind(' ') + 1);
  const std::string drawn = written;
  written.replace(written.rfind("_render.png"), std::string::npos, ".png");
  for (const std::string& path : {written, drawn}) {
    PngResult png = gtex_decode_png(path.c_str());
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(checksum(png.image), checksum(back_image)) << path;
    gtex_free(png.image);
    std::filesystem::remove(path);
  }
}

}  // namespace
