#include "platform/pixel_convert.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/rand15.h"

namespace {

// One row of the selection table: the surface format, its pixel size, the table's per-pixel
// value written independently of the code under test (stored little-endian in `bytes` bytes),
// its implementations (selection hands out the SSSE3 one where there is one and the processor
// has SSSE3, else the SSE2 one), and the SDL format that lays out the same bytes.
struct Format {
  const char* name;
  int bits;
  uint32_t red_mask, green_mask, blue_mask;
  int bytes;
  uint32_t (*expected)(uint32_t s);
  PixelConverter scalar;
  PixelConverter sse2;
  uint32_t sdl_format;
  PixelConverter ssse3 = nullptr;

  // The converter selection should hand out on this processor.
  PixelConverter selected() const {
    return ssse3 != nullptr && __builtin_cpu_supports("ssse3") ? ssse3 : sse2;
  }
};

// Failure messages name the format instead of dumping the record's bytes.
void PrintTo(const Format& format, std::ostream* os) { *os << format.name; }

uint32_t R(uint32_t s) { return (s >> 16) & 0xFF; }
uint32_t G(uint32_t s) { return (s >> 8) & 0xFF; }
uint32_t B(uint32_t s) { return s & 0xFF; }

const Format formats[] = {
    {"copy32", 32, 0xFF0000, 0x00FF00, 0x0000FF, 4, [](uint32_t s) { return s; }, convert_copy32,
     convert_copy32, SDL_PIXELFORMAT_XRGB8888},
    {"swap32", 32, 0x0000FF, 0x00FF00, 0xFF0000, 4,
     [](uint32_t s) { return R(s) | G(s) << 8 | B(s) << 16; }, convert_swap32_scalar,
     convert_swap32_sse2, SDL_PIXELFORMAT_XBGR8888},
    {"pack24", 24, 0xFF0000, 0x00FF00, 0x0000FF, 3,
     [](uint32_t s) { return B(s) | G(s) << 8 | R(s) << 16; }, convert_pack24_scalar,
     convert_pack24_sse2, SDL_PIXELFORMAT_BGR24, convert_pack24_ssse3},
    {"pack24_swapped", 24, 0x0000FF, 0x00FF00, 0xFF0000, 3,
     [](uint32_t s) { return R(s) | G(s) << 8 | B(s) << 16; }, convert_pack24_swapped_scalar,
     convert_pack24_swapped_sse2, SDL_PIXELFORMAT_RGB24, convert_pack24_swapped_ssse3},
    {"565", 16, 0xF800, 0x07E0, 0x001F, 2,
     [](uint32_t s) { return (R(s) >> 3) << 11 | (G(s) >> 2) << 5 | (B(s) >> 3); },
     convert_565_scalar, convert_565_sse2, SDL_PIXELFORMAT_RGB565},
    {"565_swapped", 16, 0x001F, 0x07E0, 0xF800, 2,
     [](uint32_t s) { return (B(s) >> 3) << 11 | (G(s) >> 2) << 5 | (R(s) >> 3); },
     convert_565_swapped_scalar, convert_565_swapped_sse2, SDL_PIXELFORMAT_BGR565},
    {"555", 16, 0x7C00, 0x03E0, 0x001F, 2,
     [](uint32_t s) { return (R(s) >> 3) << 10 | (G(s) >> 3) << 5 | (B(s) >> 3); },
     convert_555_scalar, convert_555_sse2, SDL_PIXELFORMAT_RGB555},
    {"555_swapped", 16, 0x001F, 0x03E0, 0x7C00, 2,
     [](uint32_t s) { return (B(s) >> 3) << 10 | (G(s) >> 3) << 5 | (R(s) >> 3); },
     convert_555_swapped_scalar, convert_555_swapped_sse2, SDL_PIXELFORMAT_BGR555},
};

// Seeded random pixels with all 32 bits random, so a converter that reads the top byte shows.
std::vector<uint32_t> random_pixels(int count, uint32_t seed) {
  srand15(seed);
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  for (uint32_t& p : pixels) p = uint32_t(rand15()) << 17 ^ uint32_t(rand15()) << 2 ^ rand15();
  return pixels;
}

std::vector<uint8_t> expected_bytes(const Format& format, const std::vector<uint32_t>& src) {
  std::vector<uint8_t> out;
  for (uint32_t s : src) {
    const uint32_t value = format.expected(s);
    for (int b = 0; b < format.bytes; ++b) out.push_back(uint8_t(value >> (8 * b)));
  }
  return out;
}

constexpr uint8_t canary = 0xA5;
constexpr int guard = 32;

// Runs a converter into a buffer with guard bytes on both sides (destination one byte off
// alignment) and returns the converted bytes; fails the test if a guard byte changed.
std::vector<uint8_t> run_guarded(PixelConverter convert, const Format& format,
                                 const std::vector<uint32_t>& src) {
  const size_t size = src.size() * size_t(format.bytes);
  std::vector<uint8_t> buffer(size + 2 * guard + 1, canary);
  uint8_t* dst = buffer.data() + guard + 1;
  convert(src.data(), dst, int(src.size()));
  const std::vector<uint8_t> untouched(guard, canary);
  EXPECT_EQ(std::vector<uint8_t>(dst - guard, dst), untouched) << "bytes before the row";
  EXPECT_EQ(std::vector<uint8_t>(dst + size, dst + size + guard), untouched)
      << "bytes after the row";
  return std::vector<uint8_t>(dst, dst + size);
}

class PixelConvertFormat : public testing::TestWithParam<Format> {};

// Both implementations give the table's bytes for rows with every kind of tail, and write
// exactly count x bytes-per-pixel bytes.
TEST_P(PixelConvertFormat, MatchesFormulaForEveryCountAndWritesNoFurther) {
  const Format& format = GetParam();
  for (int count : {0, 1, 3, 4, 5, 7, 8, 9, 16, 17, 512, 515}) {
    SCOPED_TRACE(count);
    const std::vector<uint32_t> src = random_pixels(count, 1000 + uint32_t(count));
    const std::vector<uint8_t> expected = expected_bytes(format, src);
    EXPECT_EQ(run_guarded(format.scalar, format, src), expected) << "scalar";
    EXPECT_EQ(run_guarded(format.sse2, format, src), expected) << "sse2";
    if (format.ssse3 != nullptr && __builtin_cpu_supports("ssse3")) {
      EXPECT_EQ(run_guarded(format.ssse3, format, src), expected) << "ssse3";
    }
  }
}

// SDL converting the same frame from XRGB8888 to the matching format is an independent check of
// the byte order and the truncation.
TEST_P(PixelConvertFormat, AgreesWithSdlConvertPixels) {
  const Format& format = GetParam();
  constexpr int width = 515, height = 7;
  const std::vector<uint32_t> src = random_pixels(width * height, 77);
  const int pitch = width * format.bytes;
  std::vector<uint8_t> ours(size_t(pitch * height)), sdl(size_t(pitch * height));
  for (int y = 0; y < height; ++y) {
    format.selected()(src.data() + y * width, ours.data() + y * pitch, width);
  }
  ASSERT_EQ(SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_XRGB8888, src.data(), width * 4,
                              format.sdl_format, sdl.data(), pitch),
            0)
      << SDL_GetError();
  EXPECT_EQ(ours, sdl);
}

// Every row of the table selects its converter; the same format with one field wrong (the bit
// count, or a stray top byte in one mask) selects none.
TEST_P(PixelConvertFormat, IsSelectedByItsExactFormatOnly) {
  const Format& f = GetParam();
  EXPECT_EQ(select_pixel_converter(f.bits, f.red_mask, f.green_mask, f.blue_mask), f.selected());
  EXPECT_EQ(select_pixel_converter(f.bits + 1, f.red_mask, f.green_mask, f.blue_mask), nullptr);
  EXPECT_EQ(select_pixel_converter(f.bits, f.red_mask | 0xFF000000, f.green_mask, f.blue_mask),
            nullptr);
  EXPECT_EQ(select_pixel_converter(f.bits, f.red_mask, f.green_mask | 0xFF000000, f.blue_mask),
            nullptr);
  EXPECT_EQ(select_pixel_converter(f.bits, f.red_mask, f.green_mask, f.blue_mask | 0xFF000000),
            nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, PixelConvertFormat, testing::ValuesIn(formats),
                         [](const testing::TestParamInfo<Format>& info) {
                           return std::string(info.param.name);
                         });

// Hand-worked pixels: white, near-black, each primary, and a stray top byte. Each is repeated
// over 19 pixels so the wide steps and the tail of the SSE2 versions both see it.
TEST(PixelConvert, HandWorkedPixels) {
  struct Case {
    PixelConverter scalar;
    PixelConverter sse2;
    uint32_t pixel;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {convert_copy32, convert_copy32, 0xAB123456, {0x56, 0x34, 0x12, 0xAB}},
      {convert_swap32_scalar, convert_swap32_sse2, 0xAB123456, {0x12, 0x34, 0x56, 0x00}},
      {convert_pack24_scalar, convert_pack24_sse2, 0xAB123456, {0x56, 0x34, 0x12}},
      {convert_pack24_swapped_scalar, convert_pack24_swapped_sse2, 0xAB123456, {0x12, 0x34, 0x56}},
      {convert_565_scalar, convert_565_sse2, 0x00FFFFFF, {0xFF, 0xFF}},
      {convert_565_scalar, convert_565_sse2, 0xFF070307, {0x00, 0x00}},
      {convert_565_scalar, convert_565_sse2, 0x00FF0000, {0x00, 0xF8}},
      {convert_565_scalar, convert_565_sse2, 0x0000FF00, {0xE0, 0x07}},
      {convert_565_scalar, convert_565_sse2, 0x000000FF, {0x1F, 0x00}},
      {convert_565_swapped_scalar, convert_565_swapped_sse2, 0x00FFFFFF, {0xFF, 0xFF}},
      {convert_565_swapped_scalar, convert_565_swapped_sse2, 0xFF070307, {0x00, 0x00}},
      {convert_565_swapped_scalar, convert_565_swapped_sse2, 0x00FF0000, {0x1F, 0x00}},
      {convert_565_swapped_scalar, convert_565_swapped_sse2, 0x000000FF, {0x00, 0xF8}},
      {convert_555_scalar, convert_555_sse2, 0xFFFFFFFF, {0xFF, 0x7F}},
      {convert_555_scalar, convert_555_sse2, 0xFF070707, {0x00, 0x00}},
      {convert_555_scalar, convert_555_sse2, 0x00FF0000, {0x00, 0x7C}},
      {convert_555_scalar, convert_555_sse2, 0x0000FF00, {0xE0, 0x03}},
      {convert_555_scalar, convert_555_sse2, 0x000000FF, {0x1F, 0x00}},
      {convert_555_swapped_scalar, convert_555_swapped_sse2, 0xFFFFFFFF, {0xFF, 0x7F}},
      {convert_555_swapped_scalar, convert_555_swapped_sse2, 0x00FF0000, {0x1F, 0x00}},
      {convert_555_swapped_scalar, convert_555_swapped_sse2, 0x000000FF, {0x00, 0x7C}},
  };
  constexpr int count = 19;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "pixel 0x" << c.pixel);
    std::vector<uint8_t> expected;
    for (int i = 0; i < count; ++i) expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    const std::vector<uint32_t> src(count, c.pixel);
    for (PixelConverter convert : {c.scalar, c.sse2}) {
      std::vector<uint8_t> out(expected.size());
      convert(src.data(), out.data(), count);
      EXPECT_EQ(out, expected);
    }
  }
}

// Formats no row names: 8 bits, 15 bits with 5-5-5 masks, 16-bit masks on a 24-bit surface,
// red and green exchanged, and an empty format.
TEST(PixelConvert, UnknownFormatsSelectNone) {
  EXPECT_EQ(select_pixel_converter(8, 0xE0, 0x1C, 0x03), nullptr);
  EXPECT_EQ(select_pixel_converter(15, 0x7C00, 0x03E0, 0x001F), nullptr);
  EXPECT_EQ(select_pixel_converter(24, 0xF800, 0x07E0, 0x001F), nullptr);
  EXPECT_EQ(select_pixel_converter(32, 0x00FF00, 0xFF0000, 0x0000FF), nullptr);
  EXPECT_EQ(select_pixel_converter(0, 0, 0, 0), nullptr);
}

}  // namespace
