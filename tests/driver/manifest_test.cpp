/*
 * Tests the manifest checker. manifest_check_file checks one entry's file under a root and returns
 * an error or a warning, each on one line that starts with the file's path. manifest_check_all
 * runs the check over every entry, or reports a missing or non-folder root as one error, and
 * collects results in manifest order. manifest_require ends the program with the first error and
 * exit code 1. The Manifest fixture gives each test a fresh folder, and its helpers write PNG,
 * raw-byte and text fixtures at manifest paths.
 */
#include "driver/manifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "image/png_fixture.h"

namespace fs = std::filesystem;

namespace {

// A fresh data folder per test; fixtures are written into it under their manifest paths.
class Manifest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // folders, and the removal clears leftovers from an interrupted earlier run.
    root_ =
        fs::temp_directory_path() / ("tolvek_manifest_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // This is a linear search by path. An unknown path records a test failure but still returns a
  // valid reference, the first entry, so the caller can go on.
  static const ManifestEntry& entry(const char* rel) {
    for (const ManifestEntry& e : manifest_entries()) {
      if (std::strcmp(e.path, rel) == 0) return e;
    }
    ADD_FAILURE() << rel << " is not in the manifest";
    return manifest_entries().front();
  }

  std::string file(const char* rel) const {
    // Parent folders are created first, so callers may name a file at any depth.
    fs::create_directories((root_ / rel).parent_path());
    return (root_ / rel).string();
  }

  void picture(const char* rel, int width, int height, int color_type, bool trns = false) {
    // The layout uses bit depth 8, and trns asks for a transparency chunk, which is how a palette
    // picture gains alpha.
    const png_fixture::Layout layout{rel, color_type, 8, trns, false, width, height};
    ASSERT_TRUE(png_fixture::write_png(file(rel), layout)) << rel;
  }

  void bytes(const char* rel, const std::vector<uint8_t>& data) {
    png_fixture::write_bytes(file(rel), data);
  }

  void text(const char* rel, const std::string& content) {
    // Binary mode keeps bytes such as \r\n and \x89 exactly as given.
    std::ofstream(file(rel), std::ios::binary) << content;
  }

  ManifestCheck check(const char* rel) const { return manifest_check_file(entry(rel), root_); }

  fs::path root_;
};

constexpr int RGB = PNG_COLOR_TYPE_RGB;
constexpr int RGBA = PNG_COLOR_TYPE_RGB_ALPHA;
constexpr int PALETTE = PNG_COLOR_TYPE_PALETTE;
constexpr int GREY_ALPHA = PNG_COLOR_TYPE_GRAY_ALPHA;

// The header of a RIFF AVI file up to its main header, with the given frame size.
std::vector<uint8_t> avi_header(uint32_t width, uint32_t height) {
  // The layout is 32 bytes of RIFF and LIST framing plus a 56-byte avih body, all zero except the
  // tags. The size fields at offsets 4 and 16 stay zero.
  std::vector<uint8_t> head(88, 0);
  std::memcpy(head.data(), "RIFF", 4);
  std::memcpy(head.data() + 8, "AVI ", 4);
  std::memcpy(head.data() + 12, "LIST", 4);
  std::memcpy(head.data() + 20, "hdrl", 4);
  std::memcpy(head.data() + 24, "avih", 4);
  // Low byte of the avih chunk size, little-endian.
  head[28] = 56;
  // Width and height are written little-endian at offsets 32 and 36 of the avih body; a width of
  // 256 gives bytes 00 01 00 00 at 64..67.
  for (int k = 0; k < 4; ++k) {
    head[64 + k] = static_cast<uint8_t>(width >> (8 * k));
    head[68 + k] = static_cast<uint8_t>(height >> (8 * k));
  }
  return head;
}

// A one-triangle mesh file declaring `count` vertices, with `vertex_fields` after X, Y, Z.
std::string asc(int count, const char* vertex_fields) {
  // The declared count can differ from the three vertices actually written, so the 4097 case
  // exercises only the declared limit.
  std::string s = "Named object: tri\nTri-mesh, Vertices: " + std::to_string(count) +
                  " Faces: 1\nVertex list:\n";
  for (int i = 0; i < 3; ++i) {
    // An empty vertex_fields leaves no U: or V: field on any vertex.
    s += "Vertex " + std::to_string(i) + ": X:" + std::to_string(i) + " Y:1 Z:2 " + vertex_fields +
         "\n";
  }
  return s + "Face list:\nFace 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n";
}

// Files the check must refuse: each error names the file and says why.
TEST_F(Manifest, RefusesWrongFilesWithTheirPathAndReason) {
  struct Case {
    const char* rel;
    std::function<void()> make;  // writes the wrong file (nothing: it is missing)
    const char* reason;
  };
  // Several cases for one file walk its check in stages: missing, wrong signature, missing header,
  // then wrong size. The size rules differ by folder: some sizes are exact, some fix only the
  // column count, and some set a column maximum.
  const std::vector<Case> cases = {
      {"images/bg4.png", [] {}, "cannot open: No such file or directory"},
      {"images/desk.png", [&] { text("images/desk.png", "GIF89a not a picture"); },
       "not a PNG file"},
      {"images/peace.png", [&] { text("images/peace.png", "\x89PNG"); }, "not a PNG file"},
      {"images/domino.png",
       [&] {
         std::string damaged = "\x89PNG\r\n\x1a\n";
         // The length form keeps embedded zero bytes that a plain literal would stop at. The
         // signature is complete, but the chunk after it is cut short.
         damaged += std::string("\0\0\0\x0dIHDR", 8) + "garbage";
         text("images/domino.png", damaged);
       },
       "damaged PNG"},
      {"images/emergency.png", [&] { picture("images/emergency.png", 512, 287, RGB); },
       "is 512x287, needs 512x288"},
      {"text/credits/credits02.png", [&] { picture("text/credits/credits02.png", 256, 288, RGB); },
       "is 256x288, needs 512x288"},
      {"textures/b19.png", [&] { picture("textures/b19.png", 256, 128, RGB); },
       "is 256x128, needs 256x256"},
      {"text/greets/greets03.png", [&] { picture("text/greets/greets03.png", 255, 46, RGBA); },
       "is 255x46, needs 256 columns"},
      {"spritebuffer/moon.png", [&] { picture("spritebuffer/moon.png", 256, 1024, RGB); },
       "is 256x1024, needs 512 columns"},
      {"spritebuffer/eraser.png", [&] { picture("spritebuffer/eraser.png", 116, 9, RGB); },
       "is 116x9, needs at most 115 columns"},
      {"spritebuffer/eraser2.png", [&] { picture("spritebuffer/eraser2.png", 118, 9, RGB); },
       "is 118x9, needs at most 117 columns"},
      {"spritebuffer/scrolly2.png", [&] { picture("spritebuffer/scrolly2.png", 113, 9, RGB); },
       "is 113x9, needs at most 112 columns"},
      {"3d/sphere.asc", [] {}, "cannot open: No such file or directory"},
      {"3d/sphere.asc", [&] { text("3d/sphere.asc", asc(4097, "U:0 V:0")); },
       "Vertices 4097 is outside 0..4096"},
      {"3d/donut2.asc", [&] { text("3d/donut2.asc", asc(3, "")); }, "no U: field"},
      {"forest.avi", [] {}, "cannot open: No such file or directory"},
      {"forest.avi", [&] { text("forest.avi", "RIFF\x10\0\0\0WAVEfmt "); }, "not an AVI file"},
      {"forest.avi", [&] { text("forest.avi", std::string("RIFF\0\0\0\0AVI LIST", 16)); },
       "no AVI main header"},
      {"forest.avi", [&] { bytes("forest.avi", avi_header(255, 144)); },
       "is 255x144, needs at least 256x144"},
      {"forest.avi", [&] { bytes("forest.avi", avi_header(0x80000000u, 144)); },
       "frame size out of range"},
      {"music/final.mp3", [] {}, "cannot open: No such file or directory"},
      {"music/final.mp3", [&] { text("music/final.mp3", "OggS"); }, "not an MP3 file"},
  };
  for (const Case& c : cases) {
    // Every case starts from an empty root, so a file from an earlier case cannot satisfy a later
    // one.
    fs::remove_all(root_);
    fs::create_directories(root_);
    c.make();
    const ManifestCheck result = check(c.rel);
    const std::string path = (root_ / c.rel).string();
    // A match at position 0 means the error starts with the full path and ": ".
    EXPECT_EQ(result.error.rfind(path + ": ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.reason), std::string::npos)
        << c.rel << ": got \"" << result.error << "\", expected \"" << c.reason << "\"";
    // Each error must fit on one line.
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
  }
}

// Files that meet their rule exactly, including the limits of each size rule and alpha that
// comes from a transparency chunk or a grey alpha channel.
TEST_F(Manifest, AcceptsFilesAtTheLimitsOfTheirRules) {
  // Each file sits on a limit. Palette plus tRNS and grey plus alpha both count as alpha, and
  // greets height is free once there are 256 columns. The eraser is at its 115-column maximum, the
  // AVI is exactly 256x144, and the MP3 starts with an ID3 tag.
  picture("images/bg4.png", 512, 288, RGB);
  picture("images/indian.png", 512, 288, PALETTE, true);
  picture("text/beforenature/text13.png", 512, 288, GREY_ALPHA);
  picture("text/greets/greets11.png", 256, 300, RGBA);
  picture("spritebuffer/eraser.png", 115, 1, RGB);
  picture("spritebuffer/scrolly.png", 3, 2, RGB);
  picture("spritebuffer/grain.png", 512, 1, RGB);
  text("3d/sphere.asc", asc(3, "U:0 V:1"));
  bytes("forest.avi", avi_header(256, 144));
  text("music/final.mp3", "ID3\x04");
  for (const char* rel :
       {"images/bg4.png", "images/indian.png", "text/beforenature/text13.png",
        "text/greets/greets11.png", "spritebuffer/eraser.png", "spritebuffer/scrolly.png",
        "spritebuffer/grain.png", "3d/sphere.asc", "forest.avi", "music/final.mp3"}) {
    const ManifestCheck result = check(rel);
    EXPECT_EQ(result.error, "") << rel;
    EXPECT_EQ(result.warning, "") << rel;
  }
  // An MP3 that starts directly with a frame header is accepted too.
  bytes("music/final.mp3", {0xFF, 0xFB, 0x90, 0x64});
  EXPECT_EQ(check("music/final.mp3").error, "");
}

// A picture its scene blends by alpha, saved without alpha, would be invisible: a warning,
// not an error. The same picture kind where nothing reads alpha gives no warning.
TEST_F(Manifest, WarnsWhenAnAlphaBlendedPictureHasNoAlpha) {
  for (const char* rel : {"images/microphone.png", "text/alien/alien-text02.png",
                          "text/lightball/lightball-text01.png"}) {
    picture(rel, 512, 288, RGB);
    const ManifestCheck result = check(rel);
    EXPECT_EQ(result.error, "") << rel;
    EXPECT_EQ(result.warning.rfind((root_ / rel).string() + ": has no alpha channel", 0), 0u)
        << result.warning;
  }
  // A palette picture without a transparency chunk has no alpha, so it warns as well.
  picture("text/greets/greets01.png", 256, 40, PALETTE, false);
  EXPECT_NE(check("text/greets/greets01.png").warning, "");
  picture("text/beforetunnel/text05.png", 512, 288, RGB);
  EXPECT_EQ(check("text/beforetunnel/text05.png").warning, "");
}

// Errors of a whole tree come in manifest order; a missing folder is one error, not seventy.
TEST_F(Manifest, CheckAllReportsEveryFileOrTheMissingFolder) {
  // A root that does not exist gives one error rather than one error per entry.
  const ManifestReport missing = manifest_check_all((root_ / "nowhere").string());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("nowhere: no such folder"), std::string::npos);
  text("plain", "a file");
  const ManifestReport file = manifest_check_all((root_ / "plain").string());
  ASSERT_EQ(file.errors.size(), 1u);
  EXPECT_NE(file.errors[0].find("plain: not a folder"), std::string::npos);

  picture("images/microphone.png", 512, 288, RGB);
  const ManifestReport report = manifest_check_all(root_.string());
  // Only microphone.png exists, so every other entry fails. Because it is RGB, it gives the single
  // warning instead.
  EXPECT_EQ(report.errors.size(), manifest_entries().size() - 1);
  EXPECT_NE(report.errors.front().find("3d/sphere.asc"), std::string::npos);
  EXPECT_NE(report.errors.back().find("music/final.mp3"), std::string::npos);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("microphone.png"), std::string::npos);
}

// The programs' gate: one line naming the first bad file and how many more, exit code 1.
TEST_F(Manifest, RequireEndsTheProgramWithTheFirstError) {
  // The whole stderr line is anchored: the first failing file, the count of the rest, and the
  // demo_assets hint. EXPECT_EXIT runs manifest_require in a child process.
  std::string pattern = "^";
  pattern += (root_ / "3d/sphere.asc").string();
  pattern += ": cannot open: No such file or directory \\(and [0-9]+ more: ";
  pattern += "demo_assets --check .* lists them\\)\n$";
  EXPECT_EXIT(manifest_require(root_.string()), testing::ExitedWithCode(1), pattern);
}

}  // namespace
