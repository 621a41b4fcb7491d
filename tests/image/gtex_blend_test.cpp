/*
 * Tests the pixel blend routines (crossfade, alpha blend, alpha fade, fade negative, average) on
 * 32-bit pixels with blue in the low byte and alpha in the high byte. Small hand cases pin the
 * edge levels. A seeded full-frame sweep compares each routine with a per-channel formula written
 * here. The SSE2 and AVX2 kernels are checked word for word against their scalar versions. Each
 * weighted formula divides by 256 although the weight pairs used add to 255, so a full-weight
 * channel loses one step.
 */
#include "image/gtex_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/image/gtex_test_images.h"

namespace {

// A colour pixel from its channels, blue first.
uint32_t rgb(uint32_t blue, uint32_t green, uint32_t red, uint32_t alpha = 0) {
  // Channels are packed with blue in bits 0-7, green in 8-15, red in 16-23 and alpha in 24-31, so
  // rgb(0x20, 0x40, 0x80) is 0x00804020. Each argument must be at most 255, since a larger one
  // would spill into the next channel.
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// Per-channel reference: floor((c1 * w1 + c2 * w2) / 256) on each colour byte, alpha 0.
uint32_t weighted(uint32_t p1, int w1, uint32_t p2, int w2) {
  // Starting from 0 leaves the alpha byte at 0, which is what the weighted routines are expected
  // to produce.
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    // Division truncates. With w1 = 128 and w2 = 127, a red of 255 against 0 gives 32640 / 256 =
    // 127, and a blue of 0 against 255 gives 32385 / 256 = 126.
    out |= ((channel(p1, k) * w1 + channel(p2, k) * w2) / 256) << (8 * k);
  }
  return out;
}

uint32_t expected_alpha_fade(uint32_t dst, uint32_t src, int level) {
  // The level, capped at 255, lowers the source alpha by 255 - level, and the result is floored at
  // 0. Alpha 100 at level 200 gives 45, so white over black becomes 255 * 45 / 256 = 44. Alpha 50
  // at level 200 gives 0, leaving only the destination scaled by 255/256.
  const int effective = std::max(0, static_cast<int>(channel(src, 3)) + std::min(level, 255) - 255);
  // The destination takes the remaining 255 - effective, so the two weights always sum to 255.
  return weighted(src, effective, dst, 255 - effective);
}

uint32_t expected_fade_negative(uint32_t dst, uint32_t src, int level) {
  // Unlike the weighted formulas, this one keeps the destination's alpha byte.
  uint32_t out = dst & 0xFF000000;
  for (int k = 0; k < 3; ++k) {
    const int s = static_cast<int>(channel(src, k));
    const int d = static_cast<int>(channel(dst, k));
    // Each channel is the part of the level above the source plus the part of the destination
    // above the level, capped at 255. Level 100, source 30 and destination 200 give 70 + 100 =
    // 170. Level 0 reproduces the destination, and level 255 gives 255 minus the source.
    out |= static_cast<uint32_t>(std::min(255, std::max(0, level - s) + std::max(0, d - level)))
           << (8 * k);
  }
  return out;
}

uint32_t expected_average(uint32_t dst, uint32_t src) {
  uint32_t out = 0;
  // Each channel is halved before the sum, so two odd values lose a step each: 1 and 3 give 0 + 1
  // = 1, not 2. Alpha ends up 0.
  for (int k = 0; k < 3; ++k) out |= ((channel(dst, k) / 2) + (channel(src, k) / 2)) << (8 * k);
  return out;
}

// One routine on one-pixel images.
uint32_t crossfade_one(uint32_t a, uint32_t b, int level) {
  // The output starts at a value none of the cases expect, so a pixel the routine fails to write
  // shows up as a mismatch.
  std::vector<uint32_t> out = {0x12345678}, av = {a}, bv = {b};
  gtex_crossfade(image_over(out, 1, 1), image_over(av, 1, 1), image_over(bv, 1, 1), level);
  return out[0];
}

}  // namespace

// Only the low byte of the level counts as the first image's weight, and the second image gets 255
// minus it. So 256 and 0 both give weight 0, while 511 and -1 both give 255.
TEST(GtexCrossfade, WeightIsTheLowByteOfTheLevel) {
  struct Case {
    int level;
    uint32_t a, b, expected;
  } cases[] = {
      {255, 0xFFFFFFFF, 0x00000000, 0x00FEFEFE},  // white at full weight loses one step, alpha 0
      {256, 0x00FFFFFF, rgb(0x20, 0x40, 0x80), rgb(0x1F, 0x3F, 0x7F)},  // 256 is weight 0
      {0, 0x00FFFFFF, rgb(0x20, 0x40, 0x80), rgb(0x1F, 0x3F, 0x7F)},
      {511, 0x00FFFFFF, 0x00000000, 0x00FEFEFE},
      {-1, 0x00FFFFFF, 0x00000000, 0x00FEFEFE},
      {128, rgb(0, 0, 255), rgb(255, 0, 0), rgb(126, 0, 127)},  // 255*128>>8, 255*127>>8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crossfade_one(c.a, c.b, c.level), c.expected) << "level " << c.level;
  }
}

// Each source pixel's own alpha is its weight. The destination's alpha, 0x44 in the first pixel,
// does not survive.
TEST(GtexAlphaBlend, SourceAlphaWeighsEachPixel) {
  std::vector<uint32_t> dst = {rgb(0x01, 0x80, 0xFF, 0x44), rgb(0x77, 0x77, 0x77), rgb(0xFF, 0, 0)};
  std::vector<uint32_t> src = {rgb(0xFF, 0xFF, 0xFF, 0), rgb(0x20, 0x40, 0x80, 255),
                               rgb(0, 0, 0xFF, 128)};
  gtex_alpha_blend(image_over(dst, 3, 1), image_over(src, 3, 1));
  EXPECT_EQ(dst[0], rgb(0x00, 0x7F, 0xFE));  // alpha 0 still maps c to c*255>>8
  EXPECT_EQ(dst[1], rgb(0x1F, 0x3F, 0x7F));  // alpha 255 keeps only the source, one step down
  EXPECT_EQ(dst[2], rgb(126, 0, 127));
}

// A level of 0 or below makes the effective alpha 0 even for an opaque source. A level of 255 or
// above matches the plain alpha blend. INT_MIN and INT_MAX change neither.
TEST(GtexAlphaFade, LevelLowersTheSourceAlpha) {
  struct Case {
    int level;
    uint32_t src, dst, expected;
  } cases[] = {
      {0, rgb(0xFF, 0xFF, 0xFF, 255), rgb(0x10, 0x80, 0xFF), rgb(0x0F, 0x7F, 0xFE)},  // invisible
      {-1000, rgb(0xFF, 0xFF, 0xFF, 255), rgb(0x10, 0x80, 0xFF), rgb(0x0F, 0x7F, 0xFE)},
      {INT_MIN, rgb(0xFF, 0xFF, 0xFF, 255), rgb(0x10, 0x80, 0xFF), rgb(0x0F, 0x7F, 0xFE)},
      {200, rgb(0xFF, 0xFF, 0xFF, 100), 0, rgb(44, 44, 44)},  // effective alpha 45
      {200, rgb(0xFF, 0xFF, 0xFF, 50), rgb(0x10, 0x80, 0xFF), rgb(0x0F, 0x7F, 0xFE)},
      {255, rgb(0, 0, 0xFF, 128), rgb(0xFF, 0, 0), rgb(126, 0, 127)},  // the alpha blend
      {300, rgb(0, 0, 0xFF, 128), rgb(0xFF, 0, 0), rgb(126, 0, 127)},
      {INT_MAX, rgb(0, 0, 0xFF, 128), rgb(0xFF, 0, 0), rgb(126, 0, 127)},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> dst = {c.dst}, src = {c.src};
    gtex_alpha_fade(image_over(dst, 1, 1), image_over(src, 1, 1), c.level);
    EXPECT_EQ(dst[0], c.expected) << "level " << c.level;
  }
}

// The cases trace expected_fade_negative. Level 255 turns source blue 0x12 into 0xED. At -10 only
// the destination counts, so 250 + 10 caps at 255. At 600 and at the int limits every channel
// saturates to 255, while the destination alpha 0xAB is kept.
TEST(GtexFadeNegative, ChannelsFollowTheLevelAndAlphaStays) {
  struct Case {
    int level;
    uint32_t src, dst, expected;
  } cases[] = {
      {0, rgb(0x12, 0xFF, 0x00), rgb(0x9A, 0x00, 0xFF, 0x5A), rgb(0x9A, 0x00, 0xFF, 0x5A)},
      {255, rgb(0x12, 0xFF, 0x00), rgb(0x9A, 0x00, 0xFF, 0x5A), rgb(0xED, 0x00, 0xFF, 0x5A)},
      {100, rgb(30, 150, 0), rgb(200, 50, 255), rgb(170, 0, 255)},     // 70+100, 0+0, min(255, 255)
      {300, rgb(100, 0, 45), rgb(255, 255, 255), rgb(200, 255, 255)},  // above 255 dst drops out
      {-10, rgb(255, 0, 0), rgb(5, 0, 250), rgb(15, 10, 255)},         // below 0 src drops out
      {600, rgb(255, 0, 0), 0, rgb(255, 255, 255)},
      {INT_MAX, rgb(255, 0, 0), 0, rgb(255, 255, 255)},
      {INT_MIN, rgb(255, 0, 0), 0xAB000000, rgb(255, 255, 255, 0xAB)},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> dst = {c.dst}, src = {c.src};
    gtex_fade_negative(image_over(dst, 1, 1), image_over(src, 1, 1), c.level);
    EXPECT_EQ(dst[0], c.expected) << "level " << c.level;
  }
}

// The last argument is a pass count. After the passes, dst is copied back into src, so both hold
// the result.
TEST(GtexAverage, HalvesEachChannelAndLeavesTheResultInBoth) {
  std::vector<uint32_t> dst = {rgb(0x01, 0x03, 0xFF, 0xFF), rgb(0xFF, 0xFF, 0xFF, 0xFF)};
  std::vector<uint32_t> src = {rgb(0x03, 0x01, 0x00, 0xFF), rgb(0x00, 0x00, 0x00, 0x00)};
  gtex_average(image_over(dst, 2, 1), image_over(src, 2, 1), 1);
  EXPECT_EQ(dst[0], rgb(0x01, 0x01, 0x7F));  // low bits dropped before the sum, alpha 0
  EXPECT_EQ(dst[1], rgb(0x7F, 0x7F, 0x7F));
  EXPECT_EQ(src, dst);

  dst = {rgb(0xFF, 0xFF, 0xFF)};
  src = {rgb(0x00, 0x00, 0x00)};
  // Both passes average against the untouched black src, 0xFF then 0x7F, giving 0x3F. A src
  // updated between passes would give 0x7E instead.
  gtex_average(image_over(dst, 1, 1), image_over(src, 1, 1), 2);
  EXPECT_EQ(dst[0], rgb(0x3F, 0x3F, 0x3F));  // two passes against the same src
  EXPECT_EQ(src[0], dst[0]);

  dst = {rgb(0x10, 0x20, 0x30, 0x40)};
  src = {0};
  // With zero passes, dst keeps its pixel, alpha 0x40 included, and is only copied into src.
  gtex_average(image_over(dst, 1, 1), image_over(src, 1, 1), 0);
  EXPECT_EQ(dst[0], rgb(0x10, 0x20, 0x30, 0x40));  // no pass: only the copy back
  EXPECT_EQ(src[0], dst[0]);
}

// A zero-width destination makes every routine write nothing, whatever the source holds. Both
// one-word buffers are checked afterwards.
TEST(GtexBlend, EmptyImagesWriteNothing) {
  std::vector<uint32_t> dst = {0x11223344}, src = {0xFF8899AA};
  const Image empty_dst = image_over(dst, 0, 1);
  const Image s = image_over(src, 1, 1);
  gtex_crossfade(empty_dst, s, s, 100);
  gtex_alpha_blend(empty_dst, s);
  gtex_alpha_fade(empty_dst, s, 100);
  gtex_alpha_fade(image_over(dst, -1, -1), s, 100);  // a negative width and height are no rows
  gtex_fade_negative(empty_dst, s, 100);
  gtex_average(empty_dst, s, 1);
  EXPECT_EQ(dst[0], 0x11223344u);
  EXPECT_EQ(src[0], 0xFF8899AAu);
}

// Every routine on seeded 512x288 images against a per-channel formula; the checksums of the
// formula's results are pinned so that the generator, the formulas and the routines all hold.
TEST(GtexBlend, SeededSweepMatchesPerChannelFormulas) {
  struct Case {
    const char* name;
    std::function<void(Image dst, Image a, Image b)> run;
    std::function<uint32_t(uint32_t dst, uint32_t a, uint32_t b)> formula;
    uint32_t pinned;
  } cases[] = {
      {"crossfade 77", [](Image d, Image a, Image b) { gtex_crossfade(d, a, b, 77); },
       [](uint32_t, uint32_t a, uint32_t b) { return weighted(a, 77, b, 178); }, 3552379810u},
      {"crossfade 256", [](Image d, Image a, Image b) { gtex_crossfade(d, a, b, 256); },
       [](uint32_t, uint32_t a, uint32_t b) { return weighted(a, 0, b, 255); }, 1928143199u},
      {"alpha blend", [](Image d, Image a, Image) { gtex_alpha_blend(d, a); },
       [](uint32_t d, uint32_t a, uint32_t) { return expected_alpha_fade(d, a, 255); },
       2074041325u},
      {"alpha fade 130", [](Image d, Image a, Image) { gtex_alpha_fade(d, a, 130); },
       [](uint32_t d, uint32_t a, uint32_t) { return expected_alpha_fade(d, a, 130); },
       1674380393u},
      {"fade negative 90", [](Image d, Image a, Image) { gtex_fade_negative(d, a, 90); },
       [](uint32_t d, uint32_t a, uint32_t) { return expected_fade_negative(d, a, 90); }, 8751916u},
      {"fade negative 300", [](Image d, Image a, Image) { gtex_fade_negative(d, a, 300); },
       [](uint32_t d, uint32_t a, uint32_t) { return expected_fade_negative(d, a, 300); },
       2638829391u},
      {"average", [](Image d, Image a, Image) { gtex_average(d, a, 1); },
       [](uint32_t d, uint32_t a, uint32_t) { return expected_average(d, a); }, 3093433165u},
  };
  // Reseeding before drawing the three images keeps them identical on every run, which the pinned
  // checksums rely on.
  srand15(2026);
  // 147456 is 512 * 288, one full 512x288 image.
  const std::vector<uint32_t> dst0 = random_pixels(147456);
  const std::vector<uint32_t> a0 = random_pixels(147456);
  const std::vector<uint32_t> b0 = random_pixels(147456);
  for (const Case& c : cases) {
    // Every case starts from copies of the same three images, and the formula reads the originals,
    // so no case sees another's output.
    std::vector<uint32_t> dst = dst0, a = a0, b = b0, expected(dst0.size());
    for (size_t i = 0; i < dst0.size(); ++i) expected[i] = c.formula(dst0[i], a0[i], b0[i]);
    c.run(image_over(dst, 512, 288), image_over(a, 512, 288), image_over(b, 512, 288));
    // The first check ties the routine to the formula. The second ties the formula and the
    // generated images to a pinned value, so a change in either fails the case.
    EXPECT_EQ(checksum(dst), checksum(expected)) << c.name;
    EXPECT_EQ(checksum(expected), c.pinned) << c.name;
  }
}

// Each SSE2 kernel against its scalar reference on misaligned buffers of every test length;
// guard words past n must come through untouched.
TEST(GtexBlend, Sse2KernelsMatchScalar) {
  // Every kernel seen as (dst, a, b, n), with its level bound in.
  using Kernel = std::function<void(uint32_t*, const uint32_t*, const uint32_t*, int)>;
  struct Pair {
    std::string name;
    Kernel scalar, sse2;
  };
  std::vector<Pair> kernels;
  // The weights cover both ends, the first step and the middle.
  for (int weight : {0, 1, 128, 255}) {
    kernels.push_back({"crossfade " + std::to_string(weight),
                       [weight](uint32_t* d, const uint32_t* a, const uint32_t* b, int n) {
                         gtex_crossfade_scalar(d, a, b, n, weight);
                       },
                       [weight](uint32_t* d, const uint32_t* a, const uint32_t* b, int n) {
                         gtex_crossfade_sse2(d, a, b, n, weight);
                       }});
  }
  for (int level : {0, 1, 130, 254, 255}) {
    kernels.push_back({"alpha fade " + std::to_string(level),
                       [level](uint32_t* d, const uint32_t* a, const uint32_t*, int n) {
                         gtex_alpha_fade_scalar(d, a, n, level);
                       },
                       [level](uint32_t* d, const uint32_t* a, const uint32_t*, int n) {
                         gtex_alpha_fade_sse2(d, a, n, level);
                       }});
  }
  // The levels reach past both ends of 0..255, where one of fade negative's two terms drops out.
  for (int level : {-255, -7, 0, 90, 255, 256, 400, 510}) {
    kernels.push_back({"fade negative " + std::to_string(level),
                       [level](uint32_t* d, const uint32_t* a, const uint32_t*, int n) {
                         gtex_fade_negative_scalar(d, a, n, level);
                       },
                       [level](uint32_t* d, const uint32_t* a, const uint32_t*, int n) {
                         gtex_fade_negative_sse2(d, a, n, level);
                       }});
  }
  kernels.push_back(
      {"average",
       [](uint32_t* d, const uint32_t* a, const uint32_t*, int n) { gtex_average_scalar(d, a, n); },
       [](uint32_t* d, const uint32_t* a, const uint32_t*, int n) { gtex_average_sse2(d, a, n); }});

  srand15(77);
  for (int n : KERNEL_LENGTHS) {
    // The nine extra words put one guard word at index 0, before the kernel's range (which starts
    // one word in), and eight guard words after it.
    const std::vector<uint32_t> dst0 = random_pixels(n + 9);
    const std::vector<uint32_t> a = random_pixels(n + 9);
    const std::vector<uint32_t> b = random_pixels(n + 9);
    for (const Pair& k : kernels) {
      const std::string& name = k.name;
      std::vector<uint32_t> scalar = dst0, sse2 = dst0;
      // Starting one word into each buffer moves every pointer four bytes off the vector's own
      // start, so the SIMD kernels meet a start that is not on a 16-byte boundary whenever the
      // vector's is.
      k.scalar(scalar.data() + 1, a.data() + 1, b.data() + 1, n);
      k.sse2(sse2.data() + 1, a.data() + 1, b.data() + 1, n);
      // Comparing whole vectors also covers the guard words. The next two checks hold the scalar
      // copy's guards to the originals, so both kernels are held to their range.
      EXPECT_EQ(scalar, sse2) << name << ", n = " << n;
      EXPECT_EQ(scalar[0], dst0[0]) << name << ", n = " << n;
      EXPECT_TRUE(std::equal(scalar.begin() + 1 + n, scalar.end(), dst0.begin() + 1 + n))
          << name << " wrote past n = " << n;
    }
  }
}

// The AVX2 weighted blends against the scalar references, on lengths that leave every tail
// length of the eight-pixel step, where the processor has AVX2.
TEST(GtexBlend, Avx2KernelsMatchScalar) {
  // __builtin_cpu_supports queries the running processor, so the AVX2 kernels are only called
  // where their instructions exist.
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
  srand15(78);
  // 147456 adds one full 512x288 image to the short lengths around multiples of eight.
  for (int n : {0, 1, 7, 8, 9, 15, 16, 17, 23, 147456}) {
    const std::vector<uint32_t> dst0 = random_pixels(n + 9);
    const std::vector<uint32_t> a = random_pixels(n + 9);
    const std::vector<uint32_t> b = random_pixels(n + 9);
    // The same value serves as the crossfade weight and as the alpha-fade level.
    for (int value : {0, 1, 128, 254, 255}) {
      std::vector<uint32_t> scalar = dst0, avx2 = dst0;
      gtex_crossfade_scalar(scalar.data() + 1, a.data() + 1, b.data() + 1, n, value);
      gtex_crossfade_avx2(avx2.data() + 1, a.data() + 1, b.data() + 1, n, value);
      EXPECT_EQ(scalar, avx2) << "crossfade " << value << ", n = " << n;
      // Both buffers go back to the original words before the second kernel pair runs.
      scalar = avx2 = dst0;
      gtex_alpha_fade_scalar(scalar.data() + 1, a.data() + 1, n, value);
      gtex_alpha_fade_avx2(avx2.data() + 1, a.data() + 1, n, value);
      EXPECT_EQ(scalar, avx2) << "alpha fade " << value << ", n = " << n;
    }
  }
}
