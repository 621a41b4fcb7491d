// The soundtrack's loudness meter, true-peak meter and limiter, on signals whose figures are
// known: BS.1770 reads a 997 Hz sine in both channels at its peak level in dBFS.
#include "tools/assets/media/asset_music_master.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/assets/media/asset_music_voice.h"

namespace {

constexpr double TAU = 6.283185307179586;

struct Stereo {
  std::vector<float> left, right;
};

// `seconds` of a sine at `hz` with peak `amplitude`, the same in both channels, after `from`.
void add_sine(Stereo& s, double from, double seconds, double hz, double amplitude,
              double phase = 0.0) {
  const auto first = static_cast<size_t>(from * MUSIC_RATE);
  const auto count = static_cast<size_t>(seconds * MUSIC_RATE);
  if (s.left.size() < first + count) {
    s.left.resize(first + count);
    s.right.resize(first + count);
  }
  for (size_t n = 0; n < count; ++n) {
    const auto v = static_cast<float>(amplitude * std::sin(TAU * hz * n / MUSIC_RATE + phase));
    s.left[first + n] += v;
    s.right[first + n] += v;
  }
}

TEST(MusicMaster, LoudnessOfSinesAndItsGates) {
  struct Case {
    const char* what;
    double first_db, second_db;  // peak levels of two 10 s stretches; -200 for silence
    double lufs;
  } cases[] = {
      {"steady tone at -20 dBFS", -20, -20, -20.0},
      {"steady tone at -6 dBFS", -6, -6, -6.0},
      {"half silence: the absolute gate leaves it out", -20, -200, -20.0},
      {"a stretch 20 LU down: the relative gate leaves it out", -20, -40, -20.0},
      {"a stretch 6 LU down counts", -20, -26, -22.04},
  };
  for (const Case& c : cases) {
    Stereo s;
    add_sine(s, 0, 10, 997, std::pow(10.0, c.first_db / 20));
    add_sine(s, 10, 10, 997, std::pow(10.0, c.second_db / 20));
    EXPECT_NEAR(music_loudness(s.left, s.right), c.lufs, 0.1) << c.what;
  }
  Stereo silent;
  add_sine(silent, 0, 2, 997, 0);
  EXPECT_LE(music_loudness(silent.left, silent.right), -70.0);
}

// A sine at a quarter of the sample rate, 45 degrees off its samples: every sample lies at
// 0.707 of the peak, which only the oversampled meter sees.
TEST(MusicMaster, TruePeakSeesBetweenTheSamples) {
  Stereo s;
  add_sine(s, 0, 1, MUSIC_RATE / 4.0, 1.0, TAU / 8);
  float sample_peak = 0;
  for (float v : s.left) sample_peak = std::max(sample_peak, std::fabs(v));
  EXPECT_NEAR(20 * std::log10(sample_peak), -3.01, 0.05);
  EXPECT_NEAR(music_true_peak(s.left, s.right), 0.0, 0.2);
}

// Loud tones with sharp clicks on top: mastered to -14 LUFS under -2 dBTP, the song reads
// both figures, and a quiet stretch far from any click keeps its waveform's shape.
TEST(MusicMaster, MasteringReachesTheLoudnessUnderTheCeiling) {
  Stereo s;
  add_sine(s, 0, 20, 110, 0.5);
  add_sine(s, 0, 20, 1250, 0.2);
  for (int k = 0; k < 20; ++k) {
    const auto at = static_cast<size_t>((k + 0.5) * MUSIC_RATE);
    for (size_t n = 0; n < 400; ++n) {
      const auto click = static_cast<float>(0.9 * std::exp(-n / 60.0) * ((n / 3) % 2 ? 1 : -1));
      s.left[at + n] += click;
      s.right[at + n] -= click;
    }
  }
  const float before = s.left[MUSIC_RATE / 4] / s.left[MUSIC_RATE / 4 + 7];
  music_master(s.left, s.right, -14.0, -2.0);
  EXPECT_NEAR(music_loudness(s.left, s.right), -14.0, 0.5);
  EXPECT_LE(music_true_peak(s.left, s.right), -2.0 + 0.05);
  EXPECT_NEAR(s.left[MUSIC_RATE / 4] / s.left[MUSIC_RATE / 4 + 7], before, 1e-3);
}

}  // namespace
