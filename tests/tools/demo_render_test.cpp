// demo_render as it is used: frames, ranges, the contact sheet and the benchmark drawn from the
// generated data tree, the start-up traces on request, and one line for every bad argument.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/demo_main.h"
#include "driver/manifest.h"
#include "image/gtex_png.h"
#include "script/timeline.h"
#include "tests/tools/program_run.h"

namespace fs = std::filesystem;

namespace {

class DemoRender : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree at " << TOLVEK_TEST_TREE;
    scratch_ =
        fs::temp_directory_path() / ("tolvek_render_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  program_run::Run render(const std::string& args) {
    return program_run::run(TOLVEK_DEMO_RENDER, scratch_,
                            std::string("--data ") + TOLVEK_TEST_TREE + " " + args);
  }
  std::string path(const std::string& name) const { return (scratch_ / name).string(); }

  fs::path scratch_;
};

std::vector<uint32_t> pixels_of(const std::string& path) {
  PngResult png = gtex_decode_png(path.c_str());
  EXPECT_EQ(png.error, "");
  std::vector<uint32_t> pixels(png.image.pixels, png.image.pixels + png.image.count);
  gtex_free(png.image);
  return pixels;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The frame at T is the same picture whether asked for alone or as part of a range: both play
// the same earlier frames (the jitter kick at 34.9 s draws random numbers on every pixel).
TEST_F(DemoRender, FrameAtATimeEqualsThatFrameOfARange) {
  ASSERT_EQ(render("--fps 10 --at 34.9 -o " + path("at.png")).code, 0);
  const program_run::Run range = render("--fps 10 --from 34.7 --to 35.0 -o " + path("range"));
  ASSERT_EQ(range.code, 0) << range.err;
  EXPECT_TRUE(fs::exists(path("range/frame_000002.png")));
  EXPECT_FALSE(fs::exists(path("range/frame_000003.png")));
  const std::vector<uint32_t> at = pixels_of(path("at.png"));
  ASSERT_EQ(at.size(), size_t(512 * 288));
  EXPECT_TRUE(at == pixels_of(path("range/frame_000002.png")));
  EXPECT_FALSE(at == pixels_of(path("range/frame_000001.png")));
}

// Several times in one run give the frames each run for one time alone gives, numbered in
// order, when every time before the last is a whole number of frames.
TEST_F(DemoRender, SeveralTimesInOneRunEqualEachTimeAlone) {
  ASSERT_EQ(render("--fps 10 --at 34.7 -o " + path("a.png")).code, 0);
  ASSERT_EQ(render("--fps 10 --at 34.95 -o " + path("b.png")).code, 0);
  const program_run::Run run = render("--fps 10 --at 34.7,34.95 -o " + path("both"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(pixels_of(path("a.png")) == pixels_of(path("both/frame_000000.png")));
  EXPECT_TRUE(pixels_of(path("b.png")) == pixels_of(path("both/frame_000001.png")));
  EXPECT_FALSE(fs::exists(path("both/frame_000002.png")));
}

// FFmpeg's plain C decoders (the browser build's) change only the clip's pixels, and those by
// rounding: at most 2 per channel at 70 s, nothing at 34.9 s, where no clip is drawn.
TEST_F(DemoRender, PlainDecodersMoveOnlyTheClipByRounding) {
  for (const char* at : {"34.9", "70"}) {
    const std::string t = at;
    ASSERT_EQ(render("--fps 10 --at " + t + " -o " + path("simd.png")).code, 0);
    ASSERT_EQ(render("--plain-decoders --fps 10 --at " + t + " -o " + path("plain.png")).code, 0);
    const std::vector<uint32_t> simd = pixels_of(path("simd.png"));
    const std::vector<uint32_t> plain = pixels_of(path("plain.png"));
    ASSERT_EQ(simd.size(), plain.size());
    int largest = 0;
    for (size_t i = 0; i < simd.size(); ++i) {
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = simd[i] >> shift & 0xFF, b = plain[i] >> shift & 0xFF;
        largest = std::max(largest, std::abs(a - b));
      }
    }
    EXPECT_LE(largest, t == "70" ? 2 : 0) << at;
  }
}

// Start-up traces only on request, in the order of the start-up: the flashing warning, the
// springs, the strands' positions (six lines and two line breaks each), the seven balls, then
// each picture's load.
TEST_F(DemoRender, StartupTracesOnlyWhenVerboseAndInStartupOrder) {
  EXPECT_EQ(render("--at 1 -o " + path("quiet.png")).out, "");
  const program_run::Run run = render("--verbose --at 1 -o " + path("verbose.png"));
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  size_t at = 0;
  EXPECT_EQ(lines[at++], FLASH_WARNING);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[at++], "{" + std::to_string(i) + ", " + std::to_string(i + 1) + "}");
  }
  EXPECT_EQ(lines[at++], "spacing: 0.897598");
  for (int strand = 0; strand < 161; ++strand) {
    for (int k = 0; k < 6; ++k) EXPECT_EQ(lines[at++].front(), '{') << "strand " << strand;
    EXPECT_EQ(lines[at++], "");
    EXPECT_EQ(lines[at++], "");
  }
  for (int ball = 0; ball < 7; ++ball) EXPECT_EQ(lines[at++].rfind("Sphere[", 0), 0u);
  for (const ManifestEntry& entry : manifest_entries()) {
    if (entry.kind != AssetKind::Picture) continue;
    EXPECT_EQ(lines[at++], "gtex_load_png(" + manifest_path(TOLVEK_TEST_TREE, entry) + ")");
    EXPECT_EQ(lines[at++], "file loaded");
  }
  EXPECT_EQ(at, lines.size());
}

// Mean level (0..255) of the half-size frame in cell `c` of a sheet, four cells to a row.
double cell_mean(const Image& sheet, int c) {
  const int x0 = 4 + (c % 4) * 260;
  const int y0 = 4 + (c / 4) * 168;
  double sum = 0;
  for (int y = y0; y < y0 + 144; ++y) {
    for (int x = x0; x < x0 + 256; ++x) {
      const uint32_t p = sheet.pixels[y * sheet.width + x];
      sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    }
  }
  return sum / (3.0 * 256 * 144);
}

// The sheet holds one labelled half-size frame per block, four to a row, none of them black;
// with --every, one frame per step of the show. The benchmark counts the frames each block
// drew.
TEST_F(DemoRender, SheetAndBenchCoverTheBlocks) {
  ASSERT_EQ(render("--fps 10 --sheet " + path("sheet.png")).code, 0);
  PngResult sheet = gtex_decode_png(path("sheet.png").c_str());
  ASSERT_EQ(sheet.error, "");
  const int blocks = static_cast<int>(timeline_blocks().size());
  EXPECT_EQ(sheet.image.width, 4 * 260 + 4);
  EXPECT_EQ(sheet.image.height, (blocks + 3) / 4 * 168 + 4);
  for (int c = 0; c < blocks; ++c) EXPECT_GT(cell_mean(sheet.image, c), 10.0) << "cell " << c;
  gtex_free(sheet.image);

  // 0, 60, 120, 180 and 240 s: two rows.
  ASSERT_EQ(render("--fps 10 --sheet " + path("every.png") + " --every 60").code, 0);
  PngResult every = gtex_decode_png(path("every.png").c_str());
  ASSERT_EQ(every.error, "");
  EXPECT_EQ(every.image.height, 2 * 168 + 4);
  gtex_free(every.image);

  const program_run::Run bench = render("--bench --csv --fps 10 --from 17 --to 18.5");
  ASSERT_EQ(bench.code, 0) << bench.err;
  const std::vector<std::string> lines = lines_of(bench.out);
  ASSERT_EQ(lines.size(), 3u) << bench.out;
  EXPECT_EQ(lines[0].rfind("block,start,end,frames,median_ms,", 0), 0u);
  EXPECT_EQ(lines[1].rfind("1,0,18,10,", 0), 0u);
  EXPECT_EQ(lines[2].rfind("2,18,33,5,", 0), 0u);
}

TEST_F(DemoRender, BadArgumentsEndWithOneLineAndStatusOne) {
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {"", "choose one of"},
      {"--at 243 -o " + path("f.png"), "--at: the time must lie in [0, 243)"},
      {"--at -0.5 -o " + path("f.png"), "--at: the time must lie in [0, 243)"},
      {"--at 1x -o " + path("f.png"), "--at: '1x' is not a number of seconds"},
      {"--at nan -o " + path("f.png"), "--at: 'nan' is not a number of seconds"},
      {"--at 5", "--at needs -o FILE.png"},
      {"--at 5,6", "--at needs -o DIR"},
      {"--at 6,5 -o " + path("d"), "--at: the times must ascend"},
      {"--fps 10 --at 5.05,6 -o " + path("d"), "--at: every time before the last must be"},
      {"--at 5,, -o " + path("d"), "--at: '' is not a number of seconds"},
      {"--at", "--at needs a value"},
      {"--at 5 -o " + path("f.jpg"), "the picture must be a .png file"},
      {"--at 5 -o " + path("missing/f.png"), "missing/f.png: cannot write: "},
      {"--from 10 --to 5 -o " + path("d"), "--to: the time must lie after --from"},
      {"--fps 0 --bench", "--fps: '0' is not a whole number from 1 to 1000"},
      {"--seed -1 --bench", "--seed: '-1' is not a whole number"},
      {"--bench --sheet " + path("s.png"), "choose one of"},
      {"--sheet " + path("s.png") + " --csv", "--csv goes with --bench"},
      {"--at 5 -o " + path("f.png") + " --every 2", "--every goes with --sheet"},
      {"--sheet " + path("s.png") + " --every 0.2", "--every: the step must lie in [0.5, 243]"},
      {"--sheet " + path("s.png") + " --every 2s", "--every: '2s' is not a number of seconds"},
      {"--frobnicate", "unknown argument '--frobnicate'"},
      {"--flash-report --bench", "choose one of"},
      {"--flash-report -o " + path("f.png"), "choose one of"},
      {"--flash-report --csv", "--csv goes with --bench"},
      {"--flash-report --from 20 --to 10", "--to: the time must lie after --from"},
  };
  for (const Case& c : cases) {
    const program_run::Run run = render(c.args);
    EXPECT_EQ(run.code, 1) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << " gave: " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // An incomplete data tree is named before anything is drawn.
  const fs::path broken = scratch_ / "data";
  fs::copy(TOLVEK_TEST_TREE, broken, fs::copy_options::recursive);
  fs::remove(broken / "textures/blue.png");
  const program_run::Run run = program_run::run(
      TOLVEK_DEMO_RENDER, scratch_, "--data " + broken.string() + " --at 1 -o " + path("f.png"));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("textures/blue.png: cannot open"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(path("f.png")));
}

// The show played from 0 at two frames a second: the frames of its last three seconds are
// written, none at 243 s itself, and the last one, at 242.5 s, is the closing picture.
TEST_F(DemoRender, WholeShowEndsOnTheClosingPicture) {
  const program_run::Run run = render("--fps 2 --from 240 --to 243 -o " + path("end"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(fs::exists(path("end/frame_000006.png")));
  std::vector<uint32_t> closing =
      pixels_of((fs::path(TOLVEK_TEST_TREE) / "images/ansi2.png").string());
  std::vector<uint32_t> last = pixels_of(path("end/frame_000005.png"));
  for (uint32_t& pixel : closing) pixel &= 0x00FFFFFF;  // the picture's alpha is not shown
  EXPECT_TRUE(last == closing);
}

// A stretch of a flash report line: its start and end in seconds.
struct Stretch {
  double start, end;
};

std::vector<Stretch> stretches_after(const std::vector<std::string>& lines,
                                     const std::string& heading, const char* kind) {
  std::vector<Stretch> stretches;
  auto line = std::find(lines.begin(), lines.end(), heading);
  if (line != lines.end()) ++line;
  for (; line != lines.end() && line->rfind(" ", 0) == 0; ++line) {
    Stretch s{};
    char word[16] = "";
    if (std::sscanf(line->c_str(), "%lf %lf %15s", &s.start, &s.end, word) == 3 &&
        (kind == nullptr || std::string(word) == kind)) {
      stretches.push_back(s);
    }
  }
  return stretches;
}

bool inside(const std::vector<Stretch>& stretches, double low, double high) {
  return std::any_of(stretches.begin(), stretches.end(),
                     [&](const Stretch& s) { return s.start >= low && s.end <= high; });
}

// The whole show at 10 fps: the flicker of 159.2-161 s is over the limit; under --calm nothing
// is, and every frame outside the stretches the limiter changed is the normal one, to the bit.
TEST_F(DemoRender, FlashReportOfTheShowAndOfItsCalmRun) {
  const program_run::Run normal = render("--fps 10 --flash-report");
  ASSERT_EQ(normal.code, 0) << normal.err;
  const std::vector<std::string> lines = lines_of(normal.out);
  const std::string over =
      "more than 3 flashes in one second over at least a quarter of the picture:";
  const std::vector<Stretch> general = stretches_after(lines, over, "general");
  EXPECT_TRUE(inside(general, 159.0, 161.1)) << normal.out;
  EXPECT_EQ(lines.back().rfind("verdict: fails", 0), 0u) << normal.out;

  const program_run::Run calm = render("--fps 10 --flash-report --calm");
  ASSERT_EQ(calm.code, 0) << calm.err;
  const std::vector<std::string> calm_lines = lines_of(calm.out);
  EXPECT_TRUE(stretches_after(calm_lines, over, nullptr).empty()) << calm.out;
  EXPECT_EQ(calm_lines.back(), "verdict: passes, no second holds more than 3 flashes");
  const std::vector<Stretch> limited =
      stretches_after(calm_lines, "frames the limiter blended towards the frame before:", nullptr);
  ASSERT_FALSE(limited.empty()) << calm.out;

  for (const Stretch& stretch : limited) {
    char range[64];
    std::snprintf(range, sizeof range, "--fps 10 --from %.1f --to %.1f", stretch.start - 0.5,
                  stretch.end + 0.5);
    ASSERT_EQ(render(std::string(range) + " -o " + path("normal")).code, 0);
    ASSERT_EQ(render(std::string(range) + " --calm -o " + path("calm")).code, 0);
    int changed = 0;
    for (int j = 0;; ++j) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%06d.png", j);
      if (!fs::exists(path("normal") + name)) break;
      const double time = stretch.start - 0.5 + j / 10.0;
      const bool same = pixels_of(path("normal") + name) == pixels_of(path("calm") + name);
      if (time < stretch.start - 1e-6 || time > stretch.end - 1e-6) {
        EXPECT_TRUE(same) << "frame at " << time << " s";
      }
      changed += !same;
    }
    EXPECT_GT(changed, 0) << range;
  }
}

TEST_F(DemoRender, HelpNamesEveryMode) {
  const program_run::Run run = render("--help");
  EXPECT_EQ(run.code, 0);
  for (const char* mode :
       {"--at T", "--from A --to B", "--sheet", "--bench", "--flash-report", "--calm"}) {
    EXPECT_NE(run.out.find(mode), std::string::npos) << mode;
  }
}

}  // namespace
