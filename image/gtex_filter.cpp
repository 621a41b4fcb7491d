#include "image/gtex_filter.h"

#include <emmintrin.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <cmath>

#include "core/cpu_features.h"
#include "image/gtex_copy.h"

LensOffset lens_table[LENS_SIZE * LENS_SIZE];

namespace {

constexpr uint32_t LANES = 0x00FF00FF;  // two 8-bit channels, each in its own 16-bit lane

// Channel c (shift 16 red, 8 green, 0 blue) of a 0xAARRGGBB pixel.
int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 255); }

// (int) of four floats that lie in the int range. emscripten's _mm_cvttps_epi32 tests every
// lane in scalar code for x86's answer to values out of range; WebAssembly's saturating
// truncation gives the same results for these in one instruction.
__m128i truncate_in_range(__m128 v) {
#ifdef __wasm_simd128__
  return wasm_i32x4_trunc_sat_f32x4(v);
#else
  return _mm_cvttps_epi32(v);
#endif
}

// A pixel's four channels (blue, green, red, alpha) in 32-bit lanes, for the blur's sums.
__m128i widen_pixel(uint32_t pixel) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero),
                            zero);
}

// The bilinear mix of the radial zoom, per channel: top = P + ((Q - P) fx >> 8) and bottom
// likewise from R and S, then top + ((bottom - top) fy >> 8), every shift a floor. As a * 256
// is a whole multiple of 256, a + ((b - a) f >> 8) equals (a (256 - f) + b f) >> 8, whose terms
// are never negative: both mixes below work in that form. Each takes the sample pairs at
// columns t - 1 and t of rows u (lower: Q, P) and u - 1 (upper: S, R).

// Scalar reference: two channels per multiply, red and blue in one lane word, green beside the
// unused alpha in the other; each lane's sum stays below 256 * 256, so the lanes never spill.
struct ScalarMix {
  using Weight = uint32_t;
  static Weight weight(uint32_t f) { return f; }
  static uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    return ((a * (256 - f) + b * f) >> 8) & LANES;
  }
  static uint32_t mix(const uint32_t* lower, const uint32_t* upper, Weight fx, Weight fy) {
    const uint32_t p = lower[1], q = lower[0], r = upper[1], s = upper[0];
    const uint32_t red_blue =
        lerp(lerp(p & LANES, q & LANES, fx), lerp(r & LANES, s & LANES, fx), fy);
    const uint32_t green = lerp(lerp(p >> 8 & LANES, q >> 8 & LANES, fx),
                                lerp(r >> 8 & LANES, s >> 8 & LANES, fx), fy);
    return red_blue | (green & 0xFF) << 8;
  }
};

// SSE2: a sample pair widened to eight 16-bit lanes, the left pixel in the low half, so one
// multiply by (f, f, f, f, 256 - f, ...) weighs both, and adding the high half onto the low one
// sums them. The rows' results share one register for the vertical step.
struct Sse2Mix {
  using Weight = __m128i;
  // Four lanes of f for the sample in the low half (the left one, or the upper row's mix),
  // four of 256 - f for the other.
  static Weight weight(uint32_t f) {
    const auto w = static_cast<int16_t>(f), rest = static_cast<int16_t>(256 - f);
    return _mm_setr_epi16(w, w, w, w, rest, rest, rest, rest);
  }
  // Lanes 0..3: (low * w + high * (256 - w)) >> 8 for the two halves of `pair`.
  static __m128i lerp_halves(__m128i pair, __m128i weight) {
    const __m128i products = _mm_mullo_epi16(pair, weight);
    return _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
  }
  // The pair as eight 16-bit lanes. Read pixel by pixel: the pixels were often stored one by
  // one just before, and a wide load over two narrow stores would stall the store forwarding.
  static __m128i widen_pair(const uint32_t* pair) {
    const __m128i left = _mm_cvtsi32_si128(static_cast<int>(pair[0]));
    const __m128i right = _mm_cvtsi32_si128(static_cast<int>(pair[1]));
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(left, right), _mm_setzero_si128());
  }
  static uint32_t mix(const uint32_t* lower, const uint32_t* upper, Weight fx, Weight fy) {
    const __m128i lower_pair = widen_pair(lower);
    const __m128i upper_pair = widen_pair(upper);
    // The vertical step weighs the upper row (low half) by fy and the lower by 256 - fy.
    const __m128i rows =
        _mm_unpacklo_epi64(lerp_halves(upper_pair, fx), lerp_halves(lower_pair, fx));
    const __m128i mixed = lerp_halves(rows, fy);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed))) & 0x00FFFFFF;
  }
};

// The coordinates one quadrant walk visits, clipped to [0, limit): inclusive first and last,
// stepped by step; count is 0 when nothing lies inside. A walk toward a target at or below
// its start steps down and includes the target; one toward a larger target stops before it.
// Counting start == target as a downward walk lets the passes toward 0 take column or row 0
// when the centre is at 1, so the four passes still cover every pixel exactly once.
struct Walk {
  int first;
  int step;
  int count;
};

Walk clipped_walk(int from, int to, int limit) {
  if (to <= from) {
    const int first = std::min(from, limit - 1);
    const int last = std::max(to, 0);
    return {first, -1, std::max(0, first - last + 1)};
  }
  const int first = std::max(from, 0);
  const int last = std::min(to - 1, limit - 1);
  return {first, 1, std::max(0, last - first + 1)};
}

// A coordinate difference as 16.16, wrapping as the 32-bit shift does for huge distances.
fixed16 to_fixed16(int value) { return static_cast<fixed16>(static_cast<uint32_t>(value) << 16); }

}  // namespace

void gtex_blur_h_scalar(Image dst, Image src, int radius) {
  radius = std::max(radius, 0);
  const uint32_t weight = 65536 / (2 * radius + 1);  // fixed16 reciprocal of the window
  const int width = src.width;
  // Pixels are read and written one by one in pixel order, so dst may be src: the sums then
  // take back pixels already blurred, as the in-place filter always did.
  for (int y = 0; y < src.height; ++y) {
    const uint32_t* in = src.pixels + y * width;
    uint32_t* out = dst.pixels + y * width;
    uint32_t red = 0, green = 0, blue = 0;
    const int preload = std::min(radius, width);
    for (int i = 0; i < preload; ++i) {
      red += channel(in[i], 16);
      green += channel(in[i], 8);
      blue += channel(in[i], 0);
    }
    for (int x = 0; x < width; ++x) {
      if (x > radius) {
        const uint32_t leaving = in[x - radius - 1];
        red -= channel(leaving, 16);
        green -= channel(leaving, 8);
        blue -= channel(leaving, 0);
      }
      if (x + radius < width) {
        const uint32_t entering = in[x + radius];
        red += channel(entering, 16);
        green += channel(entering, 8);
        blue += channel(entering, 0);
      }
      out[x] = (((red * weight) >> 16) << 16) | (((green * weight) >> 16) << 8) |
               ((blue * weight) >> 16);
    }
  }
}

void gtex_blur_h_sse2(Image dst, Image src, int radius) {
  radius = std::max(radius, 0);
  const uint32_t weight = 65536 / (2 * radius + 1);
  // (sum * weight) >> 16 in floats, exactly: a window sums at most 2 radius + 1 pixels of
  // another image, so the product stays below 255 * 65536 < 2^24 and is held exactly, and the
  // truncation floors. dst must not be src.
  const __m128 scale = _mm_set1_ps(static_cast<float>(weight) / 65536.0f);
  const int width = src.width;
  for (int y = 0; y < src.height; ++y) {
    const uint32_t* in = src.pixels + y * width;
    uint32_t* out = dst.pixels + y * width;
    __m128i sums = _mm_setzero_si128();
    const int preload = std::min(radius, width);
    for (int i = 0; i < preload; ++i) sums = _mm_add_epi32(sums, widen_pixel(in[i]));
    for (int x = 0; x < width; ++x) {
      if (x > radius) sums = _mm_sub_epi32(sums, widen_pixel(in[x - radius - 1]));
      if (x + radius < width) sums = _mm_add_epi32(sums, widen_pixel(in[x + radius]));
      const __m128i mean = truncate_in_range(_mm_mul_ps(_mm_cvtepi32_ps(sums), scale));
      const __m128i words = _mm_packs_epi32(mean, mean);
      out[x] =
          static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & 0x00FFFFFF;
    }
  }
}

void gtex_blur_h(Image dst, Image src, int radius) {
  // Chosen once: SSE2 wherever the processor has it (every x86-64 does). In place the sums
  // take back blurred pixels and can outgrow a channel, which only the scalar sums reproduce.
  static const auto blur = cpu_has_sse2() ? gtex_blur_h_sse2 : gtex_blur_h_scalar;
  if (dst.pixels == src.pixels) {
    gtex_blur_h_scalar(dst, src, radius);
  } else {
    blur(dst, src, radius);
  }
}

namespace {

// One quadrant pass of the radial zoom with the bilinear mix `Mix`; see gtex_zoom_quadrant.
template <typename Mix>
void zoom_quadrant(Image img, int x0, int y0, int x1, int y1, fixed16 scale) {
  const Walk rows = clipped_walk(y0, y1, FRAME_HEIGHT);
  const Walk columns = clipped_walk(x0, x1, FRAME_WIDTH);
  // Samples outside the area repeat the last fetched position; before the first fetch that
  // is the pass's start point, held inside the area (in every scene use the first sample is
  // that point itself, fetched fresh).
  int32_t last =
      gtex_row_offset[std::clamp(y0, 0, FRAME_HEIGHT - 1)] + std::clamp(x0, 0, FRAME_WIDTH - 1);
  const auto fetch = [&](int column, int row) {
    if (in_view(column, row)) last = gtex_row_offset[row] + column;
    return img.pixels[last];
  };
  // The column part of each sample position is the same on every row: taken once per pass.
  int sample_column[FRAME_WIDTH];
  typename Mix::Weight weight_x[FRAME_WIDTH];
  for (int nx = 0, x = columns.first; nx < columns.count; ++nx, x += columns.step) {
    const fixed16 mx = mul16(to_fixed16(x0 - x), scale);
    sample_column[nx] = x - (mx >> 16);  // arithmetic shifts: floor
    weight_x[nx] = Mix::weight((mx >> 8) & 255);
  }
  for (int ny = 0, y = rows.first; ny < rows.count; ++ny, y += rows.step) {
    const fixed16 my = mul16(to_fixed16(y0 - y), scale);
    const int u = y - (my >> 16);
    const typename Mix::Weight fy = Mix::weight((my >> 8) & 255);
    const bool rows_inside = u >= 1 && u < FRAME_HEIGHT;  // both sample rows u - 1 and u
    const int32_t upper_row = rows_inside ? gtex_row_offset[u - 1] : 0;
    uint32_t* out = img.pixels + gtex_row_offset[y];
    for (int nx = 0, x = columns.first; nx < columns.count; ++nx, x += columns.step) {
      const int t = sample_column[nx];
      if (rows_inside && t >= 1 && t < FRAME_WIDTH) {
        // All four samples inside: read the pairs straight, the last one fetched being
        // (t - 1, u - 1).
        last = upper_row + t - 1;
        const uint32_t* upper = img.pixels + last;
        out[x] = Mix::mix(upper + FRAME_WIDTH, upper, weight_x[nx], fy);
      } else {
        // In the order P, Q, R, S, each outside one repeating the position before it.
        const uint32_t p = fetch(t, u), q = fetch(t - 1, u);
        const uint32_t r = fetch(t, u - 1), s = fetch(t - 1, u - 1);
        const uint32_t lower[2] = {q, p}, upper[2] = {s, r};
        out[x] = Mix::mix(lower, upper, weight_x[nx], fy);
      }
    }
  }
}

}  // namespace

void gtex_zoom_quadrant_scalar(Image img, int x0, int y0, int x1, int y1, fixed16 scale) {
  zoom_quadrant<ScalarMix>(img, x0, y0, x1, y1, scale);
}

void gtex_zoom_quadrant_sse2(Image img, int x0, int y0, int x1, int y1, fixed16 scale) {
  zoom_quadrant<Sse2Mix>(img, x0, y0, x1, y1, scale);
}

void gtex_zoom_quadrant(Image img, int x0, int y0, int x1, int y1, fixed16 scale) {
  // Chosen once: SSE2 wherever the processor has it (every x86-64 does).
  static const auto pass = cpu_has_sse2() ? gtex_zoom_quadrant_sse2 : gtex_zoom_quadrant_scalar;
  pass(img, x0, y0, x1, y1, scale);
}

void gtex_radial_zoom(Image img, int cx, int cy, double scale) {
  const fixed16 s = static_cast<fixed16>(std::trunc(scale * 65536 + 0.5));  // to 16.16
  // The order of the passes shapes the streaks: each reads pixels the earlier ones moved.
  gtex_zoom_quadrant(img, cx, cy - 1, FRAME_WIDTH, 0, s);
  gtex_zoom_quadrant(img, cx - 1, cy - 1, 0, 0, s);
  gtex_zoom_quadrant(img, cx, cy, FRAME_WIDTH, FRAME_HEIGHT, s);
  gtex_zoom_quadrant(img, cx - 1, cy, 0, FRAME_HEIGHT, s);
}

void lens_table_init() {
  for (int i = 0; i < LENS_SIZE; ++i) {
    const int dy0 = i - LENS_RADIUS;
    for (int k = 0; k < LENS_SIZE; ++k) {
      const int dx0 = k - LENS_RADIUS;
      const int d = static_cast<int>(std::trunc(std::sqrt(dx0 * dx0 + dy0 * dy0)));
      LensOffset entry;
      if (d < LENS_RADIUS) {
        // 1 at the centre falling to 0 at the rim, negated: samples lie toward the centre.
        const double f = (1 - d * 0.02) * -1;
        entry.dx = static_cast<int32_t>(std::trunc(dx0 * f));
        entry.dy = static_cast<int32_t>(std::trunc(dy0 * f));
      }
      lens_table[i * LENS_SIZE + k] = entry;
    }
  }
}

void gtex_lens(Image dst, Image src, int cx, int cy) {
  const int width = src.width;
  const int height = src.height;
  for (int row = 0; row < LENS_SIZE; ++row) {
    const int y = cy - LENS_RADIUS + row;
    if (y < 0 || y >= height) continue;
    for (int column = 0; column < LENS_SIZE; ++column) {
      const int x = cx - LENS_RADIUS + column;
      const LensOffset offset = lens_table[row * LENS_SIZE + column];
      const int sx = x + offset.dx;
      const int sy = y + offset.dy;
      // A centre too near an edge would reach outside the images; those pixels are skipped.
      if (x < 0 || x >= width || sx < 0 || sx >= width || sy < 0 || sy >= height) continue;
      dst.pixels[y * width + x] = src.pixels[sy * width + sx];
    }
  }
  gtex_copy(src, dst);
}
