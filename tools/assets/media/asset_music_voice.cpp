// The soundtrack's instruments and its reverb, written into whole-song float buses.
#include "tools/assets/media/asset_music_voice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/rand15.h"

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// Signed white noise in [-1, 1) from the show's generator (seeded by the caller).
float noise() { return static_cast<float>(rand15()) * (2.0f / 32768.0f) - 1.0f; }

// The samples a note of `dur` seconds at time t covers, cut to the song.
struct Span {
  int64_t first;
  int64_t count;
};

Span span_of(const MusicBuses& b, double t, double dur) {
  const int64_t first = std::max<int64_t>(0, std::llround(t * MUSIC_RATE));
  const int64_t end =
      std::min<int64_t>(static_cast<int64_t>(b.left.size()), std::llround((t + dur) * MUSIC_RATE));
  return {first, std::max<int64_t>(0, end - first)};
}

// Constant-power pan gains for pan -1 (left) .. 1 (right).
struct Pan {
  float left;
  float right;
};

Pan pan_of(float pan) {
  const double a = (pan + 1.0) * PI / 4.0;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// Trapezoidal state-variable filter: low, band and high pass from one state, stable at any cutoff.
struct Svf {
  float ic1 = 0, ic2 = 0;
  float a1 = 0, a2 = 0, a3 = 0, k = 0;

  void tune(double cutoff, double q) {
    const double g = std::tan(PI * std::min(cutoff, 0.45 * MUSIC_RATE) / MUSIC_RATE);
    k = static_cast<float>(1.0 / q);
    a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
    a2 = static_cast<float>(g) * a1;
    a3 = static_cast<float>(g) * a2;
  }
  // Runs one sample; returns the low pass and leaves band pass in `band`.
  float step(float x, float& band) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    band = v1;
    return v2;
  }
  float low(float x) {
    float band;
    return step(x, band);
  }
  float bandpass(float x) {
    float band;
    step(x, band);
    return band;
  }
  float high(float x) {
    float band;
    const float lp = step(x, band);
    return x - k * band - lp;
  }
};

// Saw oscillator with a polynomial band-limited step, so high notes do not alias into hiss.
struct Saw {
  double phase = 0;
  double inc = 0;

  float next() {
    double t = phase;
    double v = 2.0 * t - 1.0;
    if (t < inc) {
      t /= inc;
      v -= t + t - t * t - 1.0;
    } else if (t > 1.0 - inc) {
      t = (t - 1.0) / inc;
      v -= t * t + t + t + 1.0;
    }
    phase += inc;
    if (phase >= 1.0) phase -= 1.0;
    return static_cast<float>(v);
  }
};

// Linear attack, hold, then linear release after `hold` seconds.
float attack_release(double s, double attack, double hold, double release) {
  const double up = std::min(1.0, s / attack);
  const double down = s < hold ? 1.0 : std::max(0.0, 1.0 - (s - hold) / release);
  return static_cast<float>(up * down);
}

// Exponential decay with time constant tau seconds, one multiply per sample instead of an exp.
struct Decay {
  double value = 1.0;
  double factor;

  explicit Decay(double tau) : factor(std::exp(-1.0 / (tau * MUSIC_RATE))) {}
  double next() {
    const double v = value;
    value *= factor;
    return v;
  }
};

// Sine at a fixed frequency by rotating a unit vector, one complex multiply per sample.
struct Sine {
  double re = 1.0, im = 0.0;
  double c, s;

  explicit Sine(double freq)
      : c(std::cos(TAU * freq / MUSIC_RATE)), s(std::sin(TAU * freq / MUSIC_RATE)) {}
  double next() {
    const double v = im;
    const double r = re * c - im * s;
    im = re * s + im * c;
    re = r;
    return v;
  }
};

// Adds a mono sample v with pan gains p and a send amount.
void put(MusicBuses& b, int64_t n, float v, Pan p, float send) {
  b.left[n] += v * p.left;
  b.right[n] += v * p.right;
  b.send[n] += v * send;
}

float duck_at(const MusicBuses& b, int64_t n) {
  return b.duck[static_cast<size_t>(n >> MUSIC_DUCK_SHIFT)];
}

}  // namespace

MusicBuses music_buses(double seconds) {
  const auto count = static_cast<size_t>(std::llround(seconds * MUSIC_RATE));
  MusicBuses b;
  b.left.assign(count, 0.0f);
  b.right.assign(count, 0.0f);
  b.send.assign(count, 0.0f);
  b.duck.assign((count >> MUSIC_DUCK_SHIFT) + 1, 1.0f);
  return b;
}

void music_duck(MusicBuses& b, double t, float depth) {
  const Span s = span_of(b, t, 0.6);
  for (int64_t n = s.first; n < s.first + s.count; n += 1 << MUSIC_DUCK_SHIFT) {
    const double age = static_cast<double>(n - s.first) / MUSIC_RATE;
    float& g = b.duck[static_cast<size_t>(n >> MUSIC_DUCK_SHIFT)];
    g = std::min(g, static_cast<float>(1.0 - depth * std::exp(-age / 0.15)));
  }
}

// Sine falling from 160 Hz to 48 Hz in about 40 ms; the 1 ms attack gives a sharp onset.
void voice_kick(MusicBuses& b, double t, float level) {
  const Span s = span_of(b, t, 0.5);
  double phase = 0;
  Decay sweep(0.035), decay(0.2);
  for (int64_t i = 0; i < s.count; ++i) {
    const double age = static_cast<double>(i) / MUSIC_RATE;
    phase += (48.0 + 112.0 * sweep.next()) / MUSIC_RATE;
    const double amp = std::min(1.0, age / 0.001) * decay.next();
    const double click = age < 0.004 ? noise() * (1.0 - age / 0.004) * 0.25 : 0.0;
    put(b, s.first + i, static_cast<float>(level * (amp * std::sin(TAU * phase) + click)),
        {1.0f, 1.0f}, 0.0f);
  }
}

// Three quick bursts of band-passed noise and a tail, like hands clapped together.
void voice_clap(MusicBuses& b, double t, float level) {
  const Span s = span_of(b, t, 0.4);
  Svf bp;
  bp.tune(1400.0, 1.4);
  for (int64_t i = 0; i < s.count; ++i) {
    const double age = static_cast<double>(i) / MUSIC_RATE;
    double env = 0.6 * std::exp(-std::max(0.0, age - 0.022) / 0.12);
    for (double d : {0.0, 0.011, 0.022})
      if (age >= d) env += std::exp(-(age - d) / 0.005);
    const float v = bp.bandpass(noise()) * static_cast<float>(env * level * 1.6);
    put(b, s.first + i, v, {0.95f, 1.0f}, 0.3f);
  }
}

void voice_hat(MusicBuses& b, double t, float level, bool open) {
  const double decay = open ? 0.16 : 0.025;
  const Span s = span_of(b, t, decay * 6.0);
  Svf hp;
  hp.tune(7500.0, 0.8);
  const Pan p = pan_of(0.3f);
  Decay env(decay);
  for (int64_t i = 0; i < s.count; ++i) {
    const float v = hp.high(noise()) * static_cast<float>(1.6 * level * env.next());
    put(b, s.first + i, v, p, 0.05f);
  }
}

// Two independent noise sides for width.
void voice_crash(MusicBuses& b, double t, float level) {
  const Span s = span_of(b, t, 3.0);
  Svf left, right;
  left.tune(5000.0, 0.7);
  right.tune(5000.0, 0.7);
  Decay decay(0.7);
  for (int64_t i = 0; i < s.count; ++i) {
    const auto env = static_cast<float>(level * decay.next());
    const int64_t n = s.first + i;
    const float l = left.high(noise()) * env;
    const float r = right.high(noise()) * env;
    b.left[n] += l;
    b.right[n] += r;
    b.send[n] += (l + r) * 0.15f;
  }
}

void voice_bass(MusicBuses& b, double t, double dur, float freq, float level, float bright) {
  const Span s = span_of(b, t, dur + 0.03);
  Saw saw;
  saw.inc = freq / static_cast<double>(MUSIC_RATE);
  Sine sub(freq);
  Decay snap(0.09);
  Svf lp;
  for (int64_t i = 0; i < s.count; ++i) {
    const double age = static_cast<double>(i) / MUSIC_RATE;
    const double opening = snap.next();
    if ((i & 31) == 0) lp.tune(freq * (1.5 + 12.0 * bright * opening), 1.6);
    const float raw = saw.next() * 0.6f + static_cast<float>(sub.next());
    const float env = attack_release(age, 0.004, dur, 0.03);
    const int64_t n = s.first + i;
    put(b, n, lp.low(raw) * env * level * duck_at(b, n), {1.0f, 1.0f}, 0.0f);
  }
}

void voice_pad(MusicBuses& b, double t, double dur, float freq, float level, float bright) {
  const Span s = span_of(b, t, dur + 1.6);
  // Cents of detune of the four saws: two on the left, two on the right.
  constexpr std::array<double, 4> cents = {-9.0, 4.0, -4.0, 9.0};
  std::array<Saw, 4> saws;
  for (size_t k = 0; k < saws.size(); ++k) {
    saws[k].inc = freq * std::pow(2.0, cents[k] / 1200.0) / MUSIC_RATE;
    saws[k].phase = 0.25 * static_cast<double>(k);
  }
  Svf lpl, lpr;
  for (int64_t i = 0; i < s.count; ++i) {
    const double age = static_cast<double>(i) / MUSIC_RATE;
    if ((i & 63) == 0) {
      const double cutoff =
          (500.0 + 2600.0 * bright) * (1.0 + 0.3 * std::sin(TAU * 0.15 * (t + age)));
      lpl.tune(cutoff, 0.9);
      lpr.tune(cutoff * 1.07, 0.9);
    }
    const float l = saws[0].next() + saws[1].next();
    const float r = saws[2].next() + saws[3].next();
    const int64_t n = s.first + i;
    const float g = attack_release(age, 1.2, dur, 1.5) * level * 0.25f * duck_at(b, n);
    const float vl = lpl.low(l) * g;
    const float vr = lpr.low(r) * g;
    b.left[n] += vl;
    b.right[n] += vr;
    b.send[n] += (vl + vr) * 0.3f;
  }
}

void voice_pluck(MusicBuses& b, double t, float freq, float level, float pan) {
  const Span s = span_of(b, t, 0.5);
  Saw saw;
  saw.inc = freq / static_cast<double>(MUSIC_RATE);
  Svf lp;
  const Pan p = pan_of(pan);
  Decay close(0.05), decay(0.16);
  for (int64_t i = 0; i < s.count; ++i) {
    const double age = static_cast<double>(i) / MUSIC_RATE;
    const double opening = close.next();
    if ((i & 31) == 0) lp.tune(freq * (1.2 + 14.0 * opening), 1.2);
    const auto env = static_cast<float>(std::min(1.0, age / 0.002) * decay.next());
    put(b, s.first + i, lp.low(saw.next()) * env * level, p, 0.3f);
  }
}

// Carrier at freq, modulator at 3.5 x freq: a glassy bell whose brightness dies first.
void voice_bell(MusicBuses& b, double t, float freq, float level, float pan) {
  const Span s = span_of(b, t, 3.0);
  const Pan p = pan_of(pan);
  Sine modulator(3.5 * freq);
  Decay brightness(0.35), decay(1.0);
  for (int64_t i = 0; i < s.count; ++i) {
    const double age = static_cast<double>(i) / MUSIC_RATE;
    const double mod = 2.2 * brightness.next() * modulator.next();
    const double env = std::min(1.0, age / 0.002) * decay.next();
    put(b, s.first + i, static_cast<float>(level * env * std::sin(TAU * freq * age + mod)), p,
        0.5f);
  }
}

void voice_riser(MusicBuses& b, double t, double dur, float level) {
  const Span s = span_of(b, t, dur);
  Svf bp;
  for (int64_t i = 0; i < s.count; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(s.count);
    if ((i & 31) == 0) bp.tune(300.0 * std::pow(8000.0 / 300.0, x), 2.0);
    put(b, s.first + i, bp.bandpass(noise()) * static_cast<float>(level * x * x), {1.0f, 1.0f},
        0.4f);
  }
}

namespace {

// Feedback comb with a one-pole damper in the loop (the Schroeder-Moorer reverb cell).
struct Comb {
  std::vector<float> line;
  size_t at = 0;
  float store = 0;

  float step(float x) {
    const float out = line[at];
    store = out * 0.75f + store * 0.25f;
    line[at] = x + store * 0.8f;
    at = at + 1 == line.size() ? 0 : at + 1;
    return out;
  }
};

struct Allpass {
  std::vector<float> line;
  size_t at = 0;

  float step(float x) {
    const float delayed = line[at];
    line[at] = x + delayed * 0.5f;
    at = at + 1 == line.size() ? 0 : at + 1;
    return delayed - x;
  }
};

// Four combs and two all-passes per side; the right side's lines are 23 samples longer so the
// two tails decorrelate into width.
void reverb_side(const std::vector<float>& send, std::vector<float>& out, size_t spread) {
  std::array<Comb, 4> combs;
  const std::array<size_t, 4> comb_lengths = {1116, 1188, 1277, 1356};
  for (size_t k = 0; k < combs.size(); ++k) combs[k].line.assign(comb_lengths[k] + spread, 0.0f);
  std::array<Allpass, 2> passes;
  passes[0].line.assign(556 + spread, 0.0f);
  passes[1].line.assign(441 + spread, 0.0f);
  for (size_t n = 0; n < send.size(); ++n) {
    float sum = 0;
    for (Comb& c : combs) sum += c.step(send[n]);
    for (Allpass& a : passes) sum = a.step(sum);
    out[n] += sum * 0.2f;
  }
}

}  // namespace

void music_reverb(MusicBuses& b) {
  reverb_side(b.send, b.left, 0);
  reverb_side(b.send, b.right, 23);
}
