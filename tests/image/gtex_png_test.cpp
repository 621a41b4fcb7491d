/*
 * Tests PNG decoding by writing fixtures from a table of layouts into a temporary directory for
 * each test, decoding them with gtex_decode_png and comparing every pixel with expected_pixel.
 * Damaged copies of a valid file must each fail with an error line that starts with the path and a
 * reason. gtex_load_png must print its trace, and on failure exit with code 1. When the PngSuite
 * data is present, the conformance files are also decoded. Every decoded image, failed or not,
 * goes back through gtex_free.
 */
#include "image/gtex_png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image/png_fixture.h"

namespace fs = std::filesystem;
using namespace png_fixture;

namespace {

// A fresh temporary directory for the fixtures of one test.
class GtexPng : public testing::Test {
 protected:
  void SetUp() override {
    // Joining the process id and the test name keeps fixtures of concurrent runs and of different
    // tests in separate directories.
    dir_ =
        fs::temp_directory_path() / ("tolvek_png_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // remove_all deletes the directory together with every fixture a test wrote, so nothing carries
  // over to the next test.
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes the layout's fixture and returns its path.
  std::string fixture(const Layout& layout) {
    std::string file = path(std::string(layout.name) + ".png");
    // EXPECT rather than ASSERT, so the path is still returned after a failed write and the later
    // decode reports the problem too.
    EXPECT_TRUE(write_png(file, layout)) << file;
    return file;
  }

  // Decodes a file that must fail; returns the error line.
  static std::string failure(const std::string& file) {
    PngResult result = gtex_decode_png(file.c_str());
    EXPECT_EQ(result.image.pixels, nullptr) << file;
    EXPECT_FALSE(result.error.empty()) << file;
    gtex_free(result.image);
    return result.error;
  }

  fs::path dir_;
};

// Every pixel of a decoded fixture against the values the fixture was written with.
void expect_pixels(const Layout& layout, const PngResult& result) {
  // ASSERTs return from this helper before any pixel is read from a failed or mis-sized image, and
  // the caller's loop goes on to the next layout.
  ASSERT_TRUE(result.error.empty()) << layout.name << ": " << result.error;
  ASSERT_EQ(result.image.width, layout.width) << layout.name;
  ASSERT_EQ(result.image.height, layout.height) << layout.name;
  int wrong = 0;
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      uint32_t expected = expected_pixel(layout, x, y);
      // Pixels are row-major, so pixel (x, y) sits at y * width + x.
      uint32_t actual = result.image.pixels[y * layout.width + x];
      // ++wrong runs only on a mismatch, so every wrong pixel is counted but only the first three
      // are reported.
      if (actual != expected && ++wrong <= 3) {
        ADD_FAILURE() << layout.name << " at (" << x << ", " << y << "): " << std::hex << actual
                      << " instead of " << expected;
      }
    }
  }
  // Catches mismatches beyond the three that were reported one by one.
  EXPECT_EQ(wrong, 0) << layout.name;
}

// Widths not a multiple of 8 leave padding bits in sub-byte rows; 13x11 runs all seven Adam7
// passes, 3x2 leaves some passes empty.
constexpr Layout LAYOUTS[] = {
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false, 7, 5},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false, 7, 5},
    {"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false, 7, 5},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false, 7, 5},
    {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false, 7, 5},
    {"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 7, 5},
    {"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, 7, 5},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false, 7, 5},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false, 7, 5},
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 7, 5},
    {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, 7, 5},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false, 7, 5},
    {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false, 7, 5},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false, 7, 5},
    {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false, 7, 5},
    {"palette1_trns", PNG_COLOR_TYPE_PALETTE, 1, true, false, 7, 5},
    {"palette2_trns", PNG_COLOR_TYPE_PALETTE, 2, true, false, 7, 5},
    {"palette4_trns", PNG_COLOR_TYPE_PALETTE, 4, true, false, 7, 5},
    {"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, true, false, 16, 16},
    {"grey2_trns", PNG_COLOR_TYPE_GRAY, 2, true, false, 7, 5},
    {"grey8_trns", PNG_COLOR_TYPE_GRAY, 8, true, false, 7, 5},
    {"grey16_trns", PNG_COLOR_TYPE_GRAY, 16, true, false, 7, 5},
    {"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, true, false, 7, 5},
    {"rgb16_trns", PNG_COLOR_TYPE_RGB, 16, true, false, 7, 5},
    {"adam7_grey1", PNG_COLOR_TYPE_GRAY, 1, false, true, 13, 11},
    {"adam7_palette4_trns", PNG_COLOR_TYPE_PALETTE, 4, true, true, 13, 11},
    {"adam7_rgb8", PNG_COLOR_TYPE_RGB, 8, false, true, 13, 11},
    {"adam7_rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, true, 13, 11},
    {"adam7_grey_alpha8_small", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true, 3, 2},
};

TEST_F(GtexPng, EveryColourTypeAndDepthDecodesToKnownPixels) {
  for (const Layout& layout : LAYOUTS) {
    // Each layout writes and decodes its own file, so one bad layout does not hide the results of
    // the others.
    PngResult result = gtex_decode_png(fixture(layout).c_str());
    expect_pixels(layout, result);
    gtex_free(result.image);
  }
}

// The fixtures must exercise what the table claims: transparency really occurs, and 16-bit
// samples whose low byte would round up under scaling really are cut to the high byte.
TEST_F(GtexPng, FixturesHoldTransparentPixelsAndStrippedSamples) {
  // The index depends on the table's order, and the name check stops the test if the table is
  // reordered.
  const Layout& rgb_trns = LAYOUTS[22];
  ASSERT_STREQ(rgb_trns.name, "rgb8_trns");
  // The top byte of a pixel is its alpha: (1, 1) must be fully transparent and (0, 0) fully
  // opaque.
  EXPECT_EQ(expected_pixel(rgb_trns, 1, 1) >> 24, 0u);
  EXPECT_EQ(expected_pixel(rgb_trns, 0, 0) >> 24, 255u);
  PngResult result = gtex_decode_png(fixture(rgb_trns).c_str());
  // 1 * 7 + 1 is pixel (1, 1) in a fixture that is 7 pixels wide.
  EXPECT_EQ(result.image.pixels[1 * 7 + 1] >> 24, 0u);
  gtex_free(result.image);

  // Rounding to nearest instead of keeping the high byte would change these samples.
  const Layout& grey16 = LAYOUTS[4];
  ASSERT_STREQ(grey16.name, "grey16");
  int rounding_differs = 0;
  for (int y = 0; y < grey16.height; ++y) {
    // A low byte of 0x80 or more is where rounding would raise the high byte, so more than five
    // such samples make the grey16 pixel check tell rounding and truncation apart.
    for (int x = 0; x < grey16.width; ++x) rounding_differs += (sample(x, y, 0, 16) & 0xFF) >= 0x80;
  }
  EXPECT_GT(rounding_differs, 5);
}

// Damaged copies of a valid picture: each fails with the path and a reason, never a crash.
TEST_F(GtexPng, DamagedFilesFailWithTheirReason) {
  std::vector<uint8_t> good =
      read_bytes(fixture({"good", PNG_COLOR_TYPE_RGB, 8, false, false, 32, 32}));
  // find_chunk gives a chunk's offset, with 0 meaning absent. A chunk is a 4-byte length, a 4-byte
  // type, its data and a 4-byte CRC, so the IHDR data starts at ihdr + 8.
  size_t ihdr = find_chunk(good, "IHDR");
  size_t idat = find_chunk(good, "IDAT");
  ASSERT_GT(idat, 0u);
  size_t idat_length = get32(good, idat);
  // More than 100 bytes of compressed data lets a cut at half its length land well inside it.
  ASSERT_GT(idat_length, 100u);  // room to cut the compressed data in the middle

  // Keeps only the first size bytes, as if the file ended early.
  auto cut = [&](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + long(size));
  };
  // Sets one byte. A nonzero chunk_to_fix recomputes that chunk's CRC so the damage reaches the
  // check behind it; 0 leaves the CRC stale on purpose.
  auto changed = [&](size_t at, uint8_t value, size_t chunk_to_fix) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    if (chunk_to_fix != 0) fix_crc(bytes, chunk_to_fix);
    return bytes;
  };
  // Width and height are the first two 4-byte fields of the IHDR data; the CRC is fixed so only
  // the size is wrong.
  auto huge = [&](uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = good;
    put32(bytes, ihdr + 8, width);
    put32(bytes, ihdr + 12, height);
    fix_crc(bytes, ihdr);
    return bytes;
  };
  // Each reason is matched as a prefix, so "corrupt PNG: " accepts whatever detail follows it.
  // ihdr + 17 is the colour type byte and ihdr + 21 the first IHDR CRC byte. 16384 x 32768 is
  // 536870912 pixels, and at 4 bytes each that is 2147483648 bytes, one more than INT_MAX.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "empty file"},
      {"three_bytes", cut(3), "not a PNG file"},
      {"bad_signature", changed(1, 'Q', 0), "not a PNG file"},
      {"text_mode_signature", changed(4, '\n', 0), "corrupt PNG: "},
      {"cut_after_signature", cut(8), "truncated PNG: unexpected end of file"},
      {"cut_in_ihdr", cut(ihdr + 12), "truncated PNG: unexpected end of file"},
      {"cut_before_idat", cut(idat), "truncated PNG: unexpected end of file"},
      {"cut_in_idat", cut(idat + 8 + idat_length / 2), "truncated PNG: unexpected end of file"},
      {"ihdr_crc", changed(ihdr + 8 + 13, good[ihdr + 21] ^ 1, 0), "corrupt PNG: IHDR: CRC error"},
      {"idat_crc", changed(idat + 8 + idat_length, good[idat + 8 + idat_length] ^ 1, 0),
       "corrupt PNG: IDAT: CRC error"},
      {"idat_zlib_header", changed(idat + 8, 0xFF, idat), "corrupt PNG: IDAT: "},
      {"bad_colour_type", changed(ihdr + 17, 5, ihdr), "corrupt PNG: "},
      {"too_large_for_libpng", huge(0x7FFFFFFF, 1), "corrupt PNG: "},
      {"too_large_for_an_image", huge(1000000, 1000000), "PNG too large: 1000000x1000000 pixels"},
      {"too_large_by_one_pixel", huge(16384, 32768), "PNG too large: 16384x32768 pixels"},
  };
  for (const Case& c : cases) {
    std::string file = path(std::string(c.name) + ".png");
    write_bytes(file, c.bytes);
    std::string error = failure(file);
    // rfind at position 0 is a prefix test: the error must begin with "path: reason".
    EXPECT_EQ(error.rfind(file + ": " + c.reason, 0), 0u) << c.name << ": " << error;
    // Each error must fit on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
  }
}

TEST_F(GtexPng, FilesThatCannotBeReadFailWithTheSystemReason) {
  // The reason text is the system's errno message.
  EXPECT_EQ(failure(path("missing.png")),
            path("missing.png") + ": cannot open: No such file or directory");
  // A directory opens but cannot be read, which gives "cannot read" rather than "cannot open".
  fs::create_directory(path("folder.png"));
  EXPECT_EQ(failure(path("folder.png")), path("folder.png") + ": cannot read: Is a directory");
}

TEST_F(GtexPng, LoadTracesThePathThenSuccess) {
  std::string file = fixture(LAYOUTS[9]);
  // Standard output is captured so the exact trace can be compared: the call line, then "file
  // loaded".
  testing::internal::CaptureStdout();
  Image image = gtex_load_png(file.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "gtex_load_png(" + file + ")\nfile loaded\n");
  // LAYOUTS[9] is rgba8.
  EXPECT_EQ(image.pixels[0], expected_pixel(LAYOUTS[9], 0, 0));
  gtex_free(image);
}

using GtexPngDeathTest = GtexPng;

// Standard output is sent to standard error inside the dying child, so the one pattern sees
// the trace line, then the error line, and no "file loaded".
TEST_F(GtexPngDeathTest, LoadFailureTracesPrintsOneLineAndExitsWithOne) {
  std::string missing = path("missing.png");
  // The dup2 inside the child sends the trace on standard output to standard error, where the
  // death test matches its pattern.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        gtex_load_png(missing.c_str());
      },
      testing::ExitedWithCode(1),
      "^gtex_load_png\\(" + missing + "\\)\n" + missing +
          ": cannot open: No such file or directory\n$");

  // Without the dup2, only standard error is matched, so the pattern holds just the error line.
  std::string text = path("text.png");
  write_bytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EXIT(gtex_load_png(text.c_str()), testing::ExitedWithCode(1),
              "^" + text + ": not a PNG file\n$");
}

// PngSuite: the standard conformance pictures, read from the shared test data.
class GtexPngSuite : public testing::Test {
 protected:
  // TOLVEK_TESTDATA is a macro that gives the root of the shared test data.
  static fs::path dir() { return fs::path(TOLVEK_TESTDATA) / "pngsuite"; }

  void SetUp() override {
    // A missing suite skips these tests instead of failing them.
    if (!fs::is_directory(dir())) GTEST_SKIP() << "no PngSuite at " << dir();
  }

  static std::vector<fs::path> files(bool broken) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir())) {
      const fs::path& file = entry.path();
      // PngSuite names its broken files with a leading 'x', and that first letter alone splits the
      // broken files from the valid ones.
      if (file.extension() == ".png" && (file.filename().string()[0] == 'x') == broken) {
        found.push_back(file);
      }
    }
    // Sorting gives a fixed order whatever order the directory listing has.
    std::sort(found.begin(), found.end());
    return found;
  }

  static PngResult decode(const char* name) {
    return gtex_decode_png((dir() / name).string().c_str());
  }
};

// A picture carries alpha when its colour type has it or it has a transparency chunk.
bool file_has_alpha(const fs::path& file) {
  std::vector<uint8_t> bytes = read_bytes(file.string());
  // Byte 25 is the IHDR colour type: 8 signature bytes, then 8 chunk header bytes, then 9 bytes
  // into the IHDR data.
  return (bytes[25] & PNG_COLOR_MASK_ALPHA) != 0 || find_chunk(bytes, "tRNS") != 0;
}

TEST_F(GtexPngSuite, EveryValidFileDecodesAndOnlyAlphaFilesCarryAlpha) {
  int rgb = 0;
  int alpha = 0;
  for (const fs::path& file : files(false)) {
    PngResult result = gtex_decode_png(file.string().c_str());
    ASSERT_TRUE(result.error.empty()) << result.error;
    bool any_alpha = false;
    // Any pixel with a nonzero top byte counts as alpha.
    for (int i = 0; i < result.image.count; ++i) any_alpha |= (result.image.pixels[i] >> 24) != 0;
    if (file_has_alpha(file)) {
      ++alpha;
      EXPECT_TRUE(any_alpha) << file;
    } else {
      ++rgb;
      EXPECT_FALSE(any_alpha) << file;
    }
    gtex_free(result.image);
  }
  // These counts pin the suite's contents: 133 opaque files plus 28 with alpha makes 161 valid
  // files.
  EXPECT_EQ(rgb, 133);
  EXPECT_EQ(alpha, 28);
}

TEST_F(GtexPngSuite, EveryBrokenFileIsRejected) {
  std::vector<fs::path> broken = files(true);
  EXPECT_EQ(broken.size(), 14u);
  for (const fs::path& file : broken) {
    PngResult result = gtex_decode_png(file.string().c_str());
    EXPECT_EQ(result.image.pixels, nullptr) << file;
    // Only the path prefix is checked, because the reasons differ from one broken file to another.
    EXPECT_EQ(result.error.rfind(file.string() + ": ", 0), 0u) << file << ": " << result.error;
  }
}

TEST_F(GtexPngSuite, ChosenPixelsHaveTheirKnownValues) {
  struct Case {
    const char* file;
    int x, y;
    uint32_t pixel;
  } cases[] = {
      {"basn0g01.png", 0, 0, 0x00FFFFFF},  {"basn0g01.png", 31, 0, 0x00000000},
      {"basn0g01.png", 5, 3, 0x00FFFFFF},  {"basn0g01.png", 31, 31, 0x00000000},
      {"basn3p08.png", 0, 0, 0x00010000},  {"basn3p08.png", 5, 3, 0x00331A00},
      {"basn3p08.png", 0, 31, 0x00FFFEFE}, {"basn0g16.png", 31, 0, 0x00BABABA},
      {"basn0g16.png", 0, 31, 0x003E3E3E}, {"basn0g16.png", 31, 31, 0x00000000},  // 0x00FF
      {"basn2c16.png", 5, 3, 0x00D6E700},  {"basn6a08.png", 5, 3, 0x29FF5F08},
      {"basn6a08.png", 31, 0, 0xFFFF0008}, {"basn6a08.png", 0, 31, 0x000020FF},
      {"tbbn3p08.png", 0, 0, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    PngResult result = decode(c.file);
    ASSERT_TRUE(result.error.empty()) << result.error;
    // The expected values are whole 32-bit pixels with alpha in the top byte. The basn0g16 sample
    // 0x00FF becomes 0 because only the high byte is kept.
    EXPECT_EQ(result.image.pixels[c.y * result.image.width + c.x], c.pixel)
        << std::hex << c.file << " at " << std::dec << c.x << ", " << c.y;
    gtex_free(result.image);
  }
}

// Each interlaced basi file holds the same picture as its non-interlaced basn twin.
TEST_F(GtexPngSuite, InterlacedFilesMatchTheirNonInterlacedTwins) {
  // Each suffix names a picture that exists in both an interlaced basi file and a non-interlaced
  // basn file.
  for (const char* name : {"0g01", "0g02", "0g04", "0g08", "0g16", "2c08", "2c16", "3p01", "3p02",
                           "3p04", "3p08", "4a08", "4a16", "6a08", "6a16"}) {
    PngResult interlaced = decode(("basi" + std::string(name) + ".png").c_str());
    PngResult plain = decode(("basn" + std::string(name) + ".png").c_str());
    ASSERT_TRUE(interlaced.error.empty() && plain.error.empty()) << name;
    // The counts must match before std::equal, which reads count pixels from the interlaced
    // buffer.
    ASSERT_EQ(interlaced.image.count, plain.image.count) << name;
    EXPECT_TRUE(std::equal(plain.image.pixels, plain.image.pixels + plain.image.count,
                           interlaced.image.pixels))
        << name;
    gtex_free(interlaced.image);
    gtex_free(plain.image);
  }
}

}  // namespace
