#include "tools/assets/media/asset_music_master.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>

#include "tools/assets/media/asset_music_voice.h"

namespace {

constexpr double PI = 3.141592653589793;

// One biquad section, direct form I, in double.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  double step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The K-weighting of BS.1770 at MUSIC_RATE: the head's high shelf (+4 dB above ~1.7 kHz) and
// the revised low-frequency high pass (~38 Hz), from their analogue prototypes; the standard
// tabulates them for 48 kHz only.
std::array<Biquad, 2> k_weighting() {
  const double shelf_k = std::tan(PI * 1681.974450955533 / MUSIC_RATE);
  const double shelf_q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double s0 = 1.0 + shelf_k / shelf_q + shelf_k * shelf_k;
  const Biquad shelf{
      (vh + vb * shelf_k / shelf_q + shelf_k * shelf_k) / s0, 2.0 * (shelf_k * shelf_k - vh) / s0,
      (vh - vb * shelf_k / shelf_q + shelf_k * shelf_k) / s0, 2.0 * (shelf_k * shelf_k - 1.0) / s0,
      (1.0 - shelf_k / shelf_q + shelf_k * shelf_k) / s0};
  const double pass_k = std::tan(PI * 38.13547087602444 / MUSIC_RATE);
  const double pass_q = 0.5003270373238773;
  const double p0 = 1.0 + pass_k / pass_q + pass_k * pass_k;
  const Biquad pass{1.0, -2.0, 1.0, 2.0 * (pass_k * pass_k - 1.0) / p0,
                    (1.0 - pass_k / pass_q + pass_k * pass_k) / p0};
  return {shelf, pass};
}

// Mean square of the K-weighted channel over each 100 ms step.
std::vector<double> step_powers(const std::vector<float>& channel) {
  constexpr size_t step = MUSIC_RATE / 10;
  std::array<Biquad, 2> filter = k_weighting();
  std::vector<double> powers(channel.size() / step, 0.0);
  for (size_t n = 0; n < powers.size() * step; ++n) {
    const double y = filter[1].step(filter[0].step(channel[n]));
    powers[n / step] += y * y / step;
  }
  return powers;
}

double lufs_of(double power) { return -0.691 + 10.0 * std::log10(std::max(power, 1e-12)); }

// Four-times interpolation: phase p of the windowed-sinc filter, TAPS taps around a sample.
constexpr int OVERSAMPLE = 4;
constexpr int TAPS = 16;

std::array<std::array<float, TAPS>, OVERSAMPLE> interpolation_phases() {
  std::array<std::array<float, TAPS>, OVERSAMPLE> phases{};
  for (int p = 0; p < OVERSAMPLE; ++p) {
    for (int k = 0; k < TAPS; ++k) {
      const double x = (k - TAPS / 2 + 1) - static_cast<double>(p) / OVERSAMPLE;
      const double sinc = x == 0.0 ? 1.0 : std::sin(PI * x) / (PI * x);
      const double window = 0.42 + 0.5 * std::cos(PI * x / (TAPS / 2)) +
                            0.08 * std::cos(2 * PI * x / (TAPS / 2));  // Blackman
      phases[p][k] = static_cast<float>(sinc * window);
    }
  }
  return phases;
}

// The largest magnitude among sample n and the three points interpolated after it, over both
// channels.
std::vector<float> true_peak_envelope(const std::vector<float>& left,
                                      const std::vector<float>& right) {
  static const auto phases = interpolation_phases();
  const auto count = static_cast<ptrdiff_t>(left.size());
  std::vector<float> envelope(left.size(), 0.0f);
  for (const std::vector<float>* channel : {&left, &right}) {
    const float* x = channel->data();
    for (ptrdiff_t n = 0; n < count; ++n) {
      float peak = std::fabs(x[n]);
      for (int p = 1; p < OVERSAMPLE; ++p) {
        float sum = 0.0f;
        for (int k = 0; k < TAPS; ++k) {
          const ptrdiff_t at = n + k - TAPS / 2 + 1;
          if (at >= 0 && at < count) sum += phases[p][k] * x[at];
        }
        peak = std::max(peak, std::fabs(sum));
      }
      envelope[n] = std::max(envelope[n], peak);
    }
  }
  return envelope;
}

// Sliding minimum over [n - radius, n + radius], in one pass with a queue of candidates.
std::vector<float> sliding_min(const std::vector<float>& x, ptrdiff_t radius) {
  const auto count = static_cast<ptrdiff_t>(x.size());
  std::vector<float> out(x.size());
  std::deque<ptrdiff_t> queue;
  for (ptrdiff_t n = 0; n < count + radius; ++n) {
    if (n < count) {
      while (!queue.empty() && x[queue.back()] >= x[n]) queue.pop_back();
      queue.push_back(n);
    }
    const ptrdiff_t centre = n - radius;
    if (centre < 0) continue;
    while (queue.front() < centre - radius) queue.pop_front();
    out[centre] = x[queue.front()];
  }
  return out;
}

// The limiter's gain: the gain each sample needs, its minimum over a 3 ms window (so the gain
// has come down before a peak arrives), averaged over half that window and let back up over
// about 60 ms. The average of values that are each at most the need at the peak stays at most
// that need, so no peak passes the ceiling.
std::vector<float> limiter_gain(const std::vector<float>& envelope, float ceiling) {
  constexpr ptrdiff_t radius = MUSIC_RATE * 3 / 2000;
  std::vector<float> need(envelope.size());
  for (size_t n = 0; n < envelope.size(); ++n) {
    need[n] = envelope[n] > ceiling ? ceiling / envelope[n] : 1.0f;
  }
  const std::vector<float> low = sliding_min(need, radius);
  std::vector<float> gain(low.size());
  const auto count = static_cast<ptrdiff_t>(low.size());
  const ptrdiff_t half = radius / 2;
  double sum = 0;
  for (ptrdiff_t n = -half; n < count; ++n) {
    if (n + half < count) sum += low[n + half];
    if (n - half - 1 >= 0) sum -= low[n - half - 1];
    if (n < 0) continue;
    const ptrdiff_t width = std::min(n + half, count - 1) - std::max<ptrdiff_t>(n - half, 0) + 1;
    gain[n] = static_cast<float>(sum / width);
  }
  const float release = 1.0f - std::exp(-1.0f / (0.06f * MUSIC_RATE));
  for (size_t n = 1; n < gain.size(); ++n) {
    gain[n] = std::min(gain[n], gain[n - 1] + (1.0f - gain[n - 1]) * release);
  }
  return gain;
}

void scale(std::vector<float>& channel, float k) {
  for (float& v : channel) v *= k;
}

}  // namespace

// Gated over 400 ms blocks every 100 ms: blocks below -70 LUFS are left out, then blocks more
// than 10 LU below the loudness of those that remain.
double music_loudness(const std::vector<float>& left, const std::vector<float>& right) {
  const std::vector<double> l = step_powers(left);
  const std::vector<double> r = step_powers(right);
  std::vector<double> blocks;
  for (size_t i = 0; i + 4 <= l.size(); ++i) {
    blocks.push_back(
        (l[i] + l[i + 1] + l[i + 2] + l[i + 3] + r[i] + r[i + 1] + r[i + 2] + r[i + 3]) / 4.0);
  }
  auto gated_mean = [&](double threshold) {
    double sum = 0;
    int count = 0;
    for (double p : blocks) {
      if (lufs_of(p) > threshold) sum += p, ++count;
    }
    return count == 0 ? 0.0 : sum / count;
  };
  const double relative = lufs_of(gated_mean(-70.0)) - 10.0;
  return lufs_of(gated_mean(std::max(relative, -70.0)));
}

double music_true_peak(const std::vector<float>& left, const std::vector<float>& right) {
  const std::vector<float> envelope = true_peak_envelope(left, right);
  const float peak = *std::max_element(envelope.begin(), envelope.end());
  return 20.0 * std::log10(std::max(peak, 1e-9f));
}

void music_master(std::vector<float>& left, std::vector<float>& right, double lufs,
                  double ceiling_db) {
  const auto ceiling = static_cast<float>(std::pow(10.0, ceiling_db / 20.0));
  for (int round = 0; round < 3; ++round) {
    const auto k = static_cast<float>(std::pow(10.0, (lufs - music_loudness(left, right)) / 20.0));
    scale(left, k);
    scale(right, k);
    const std::vector<float> gain = limiter_gain(true_peak_envelope(left, right), ceiling);
    for (size_t n = 0; n < gain.size(); ++n) {
      left[n] *= gain[n];
      right[n] *= gain[n];
    }
  }
}
