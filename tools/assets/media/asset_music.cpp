// The soundtrack: a synthesized song that follows the show's blocks, with a kick on every
// jitter beat of the moon scenes, encoded to MP3 with LAME.
#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/rand15.h"
#include "script/scene_moon.h"
#include "tools/assets/media/asset_media.h"
#include "tools/assets/media/asset_music_master.h"
#include "tools/assets/media/asset_music_voice.h"

namespace {

constexpr double SONG_SECONDS = 245.0;
// The master fades out over the last seconds of the show; the rest of the file is silence.
constexpr double FADE_IN_END = 3.0;
constexpr double FADE_OUT_START = 234.0;
constexpr double FADE_OUT_END = 243.0;

// The beat: one kick a second, on the phase of the show's jitter tables (x.87 s), and exactly on
// their times where they run (the jitter kicks of the moon scenes land on these kicks).
constexpr double BEAT_PHASE = 0.87;
constexpr std::span<const double> JITTER_BEATS_A = GLITCH_BEATS_A;
constexpr std::span<const double> JITTER_BEATS_B = GLITCH_BEATS_B;
// Each table takes the place of the kicks from the whole second of its first beat on.
constexpr int JITTER_FIRST_A = static_cast<int>(GLITCH_BEATS_A[0]);
constexpr int JITTER_FIRST_B = static_cast<int>(GLITCH_BEATS_B[0]);

// Eight steps (sixteenths of a 120 BPM bar) between two kicks; chords change every four kicks.
constexpr int STEPS_PER_BEAT = 8;
constexpr int BEATS_PER_CHORD = 4;

// One stretch of the song. It begins on the kick nearest to `start` (the show's block bounds).
// Patterns give one character per step and repeat: hats x closed, o open; bass r root, o octave,
// f fifth, - hold; arp and bells a chord-tone digit 0-7; '.' is a rest everywhere. Where the
// jitter tables run, the bass rests on the sixteenth before each kick, so each kick rises out of
// a quiet low end.
struct Section {
  double start;
  const char* chords;  // one chord per four kicks, e.g. "Am F C G"
  float kick, clap, hat, bass, arp, pad, bell;
  const char* hats;
  const char* bassline;
  const char* arps;
  const char* bells;
  float bright;  // filter opening, 0 dark .. 1 bright
};

// clang-format off
constexpr std::array<Section, 28> SECTIONS = {{
    // title plate: a pad rising from silence, bells from 9 s
    {0.0,   "Am F C G",   0, 0, 0, 0, 0, .7f, 0, "", "", "", "", .3f},
    {9.0,   "Am F C G",   0, 0, 0, 0, .12f, .7f, .22f, "", "", "0...2...4...2...", "3...............4...............", .35f},
    // emergency picture: the beat starts, dark and tense
    {18.0,  "Dm Bb Gm A", .9f, 0, .25f, .5f, 0, .35f, 0, "....x...", "r-r-r-o-", "", "", .35f},
    {26.5,  "Dm Bb Gm A", .9f, .4f, .3f, .5f, .18f, .35f, 0, "..x...x.", "r-r-r-o-", "0.2.4.2.", "", .45f},
    // moon and torus: the jitter kicks
    {33.0,  "Am F C E",   1, .5f, .3f, .55f, .22f, .3f, 0, "x.x.o.x.", "r.ror.o.", "0.1.2.3.5.3.2.1.", "", .55f},
    {45.5,  "F G Am Am",  0, 0, .2f, 0, .25f, .4f, .2f, "....x...", "", "0.2.4.5.", "5.......4.......3.......2.......", .5f},
    // rippled textures and captions: the full groove
    {49.0,  "F G Em Am",  1, .55f, .32f, .55f, .25f, .3f, .18f, "x.xox.xo", "r.orro..", "0240524102405241", "5.......7...5...4.......2.......", .65f},
    // the forest clip: calm, then sinking into noise
    {65.0,  "Em C G D",   .55f, 0, .18f, .4f, .2f, .45f, .25f, "....x...", "r-------", "0.1.2.4.", "2...........4...", .4f},
    {79.0,  "Em C",       0, 0, 0, 0, 0, .45f, 0, "", "", "", "", .3f},
    // greetings: bright and bouncing
    {81.0,  "C G Am F",   .9f, .55f, .3f, .55f, .25f, .3f, .2f, "x.x.o.x.", "r.or.or.", "0.1.2.1.", "4...3...2.......4...5...7.......", .7f},
    {97.0,  "F G Em Am",  .9f, .55f, .32f, .55f, .28f, .3f, .2f, "x.xox.xo", "r.orr.or", "02420242", "5...4...2...0...", .75f},
    {111.0, "Am",         0, 0, 0, 0, .15f, .4f, 0, "", "", "0...2...", "", .4f},
    // desk: sparse plucks
    {113.0, "Em C G D",   .75f, .4f, .25f, .45f, .3f, .2f, 0, "..x...x.", "r..r..r.", "0..2..4.", "", .45f},
    {127.555, "Am",       0, 0, .2f, 0, 0, .35f, 0, "xxxxxxxx", "", "", "", .6f},
    // tunnel: driving sixteenths
    {129.2, "Am F G Em",  1, .5f, .32f, .6f, .28f, .3f, 0, "x.x.x.xo", "rrorrror", "02450245", "", .8f},
    {137.0, "Am F G Em",  1, .55f, .35f, .6f, .3f, .3f, .2f, "xxoxxxox", "rrorrfor", "02457542", "7.......5.......", .9f},
    {144.0, "Am",         0, 0, 0, 0, 0, .4f, 0, "", "", "", "", .3f},
    // sphere: heavy and slow
    {145.0, "Dm Dm Bb C", .95f, .6f, .25f, .6f, 0, .45f, .25f, "....x...", "r-----.o", "", "4...............2.......3.......", .4f},
    {159.2, "Dm",         0, 0, .3f, 0, 0, .3f, 0, "x.x.x.x.", "", "", "", .5f},
    // metaballs
    {161.0, "Dm Bb F C",  .95f, .55f, .3f, .55f, .28f, .3f, 0, "x.x.o.x.", "r.orr.of", "0.2.4.2.", "", .65f},
    {170.4, "Dm Bb F C",  .95f, .55f, .35f, .55f, .3f, .3f, .2f, "x.xox.xo", "r.orr.of", "02450245", "5.......4.......", .75f},
    // rotozoom, then the energy texture
    {177.0, "Am Em F G",  .9f, .5f, .3f, .55f, .28f, .3f, 0, "x.x.o.x.", "r.or.or.", "0.2.4.5.", "", .65f},
    {187.0, "F G Am C",   .95f, .55f, .35f, .6f, .3f, .3f, .22f, "x.xox.xo", "rrorrror", "02457542", "7...5...4.......5...4...2.......", .85f},
    // white page with the strands: soft, bells
    {200.0, "C Em F G",   .4f, 0, 0, .3f, .15f, .5f, .3f, "", "r-------", "0...2...", "4.......5...4...2...............", .35f},
    // the ansi pictures: the groove returns, then the last bars fade
    {216.0, "Am F C G",   .8f, .4f, .28f, .5f, .25f, .35f, 0, "x.x.o.x.", "r.or.or.", "0.2.4.2.", "", .6f},
    {228.0, "F G Am Am",  .7f, .35f, .25f, .45f, .22f, .45f, .28f, "..x...x.", "r.or.or.", "0.2.4.2.", "5...4...2.......", .5f},
    {236.0, "F G Am Am",  0, 0, 0, .3f, .15f, .5f, .28f, "", "r-------", "0...2...", "5...4...2.......", .4f},
    // the end of the show; only its start counts
    {243.0, "Am",         0, 0, 0, 0, 0, 0, 0, "", "", "", "", 0},
}};
// clang-format on

// Noise sweeps into the big changes: start, end, level.
struct Riser {
  double start, end;
  float level;
};
constexpr std::array<Riser, 9> RISERS = {{
    {14.5, 17.87, .25f},
    {30.5, 32.87, .22f},
    {47.0, 48.87, .22f},
    {78.9, 81.0, .35f},
    {109.0, 110.87, .22f},
    {127.6, 129.1, .3f},
    {157.6, 159.1, .25f},
    {185.0, 186.87, .22f},
    {214.0, 215.87, .22f},
}};

// Time of kick k, on the beat phase or on a jitter table.
double kick_time(int k) {
  if (k >= JITTER_FIRST_A && k < JITTER_FIRST_A + static_cast<int>(JITTER_BEATS_A.size()))
    return JITTER_BEATS_A[static_cast<size_t>(k - JITTER_FIRST_A)];
  if (k >= JITTER_FIRST_B && k < JITTER_FIRST_B + static_cast<int>(JITTER_BEATS_B.size()))
    return JITTER_BEATS_B[static_cast<size_t>(k - JITTER_FIRST_B)];
  return k + BEAT_PHASE;
}

// Time of a step, spread evenly between the two kicks around it (so the steps follow the
// tables' small irregularities).
double step_time(int beat, int step) {
  const double a = kick_time(beat);
  return a + (kick_time(beat + 1) - a) * step / STEPS_PER_BEAT;
}

int first_beat(const Section& s) { return static_cast<int>(std::lround(s.start - BEAT_PHASE)); }

double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A chord from its name ("Am", "F", "Bb", "C#m"): root pitch class 0..11 and minor third.
struct Chord {
  int root;
  bool minor;
};

// The chords of a section, read from its space-separated names.
std::vector<Chord> parse_chords(const char* names) {
  constexpr std::array<int, 7> letter_pc = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::vector<Chord> chords;
  for (const char* p = names; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    int pc = letter_pc[static_cast<size_t>(*p++ - 'A')];
    if (*p == '#' || *p == 'b') pc += *p++ == '#' ? 1 : -1;
    const bool minor = *p == 'm';
    if (minor) ++p;
    chords.push_back({(pc + 12) % 12, minor});
  }
  return chords;
}

// Chord tone d (0..7: root, third, fifth, each an octave up, then root and third two up),
// counted from the chord root placed in [base, base + 12).
int chord_tone(Chord c, int base, int d) {
  const int root = base + ((c.root - base) % 12 + 12) % 12;
  const std::array<int, 3> triad = {0, c.minor ? 3 : 4, 7};
  return root + triad[static_cast<size_t>(d % 3)] + 12 * (d / 3);
}

char pattern_at(const char* pattern, int step) {
  const auto len = static_cast<int>(std::strlen(pattern));
  return len == 0 ? '.' : pattern[step % len];
}

// How many steps a bass note starting at `step` holds: itself plus the '-' after it.
int held_steps(const char* pattern, int step, int limit) {
  int n = 1;
  while (step + n < limit && pattern_at(pattern, step + n) == '-') ++n;
  return n;
}

// The section's kicks, a crash on its first, and their side-chain on the bass and pads.
void play_kicks(MusicBuses& b, const Section& s, const Section& next) {
  if (s.kick <= 0) return;
  voice_crash(b, kick_time(first_beat(s)), 0.12f);
  for (int k = first_beat(s); k < first_beat(next); ++k) {
    voice_kick(b, kick_time(k), s.kick);
    music_duck(b, kick_time(k), 0.55f * s.kick);
  }
}

// Every voice of the section but the kick: pads per chord, then the patterns step by step.
void play_section(MusicBuses& b, const Section& s, const Section& next) {
  const std::vector<Chord> chords = parse_chords(s.chords);
  const int beat0 = first_beat(s);
  const int beat1 = first_beat(next);
  const int steps = (beat1 - beat0) * STEPS_PER_BEAT;
  const double start = std::max(0.0, kick_time(beat0));
  for (int c = 0; c * BEATS_PER_CHORD < beat1 - beat0; ++c) {
    const Chord chord = chords[static_cast<size_t>(c) % chords.size()];
    const double a = c == 0 ? start : kick_time(beat0 + c * BEATS_PER_CHORD);
    const double e = kick_time(std::min(beat1, beat0 + (c + 1) * BEATS_PER_CHORD));
    if (s.pad <= 0) continue;
    // The triad around G3-F#4 and the root an octave below.
    for (int d = 0; d < 3; ++d)
      voice_pad(b, a, e - a, static_cast<float>(midi_hz(chord_tone(chord, 55, d))), s.pad * 0.5f,
                s.bright);
    voice_pad(b, a, e - a, static_cast<float>(midi_hz(chord_tone(chord, 43, 0))), s.pad * 0.4f,
              s.bright);
  }
  for (int i = 0; i < steps; ++i) {
    const int beat = beat0 + i / STEPS_PER_BEAT;
    const int step = i % STEPS_PER_BEAT;
    const double t = step_time(beat, step);
    if (t < 0) continue;
    const Chord chord =
        chords[static_cast<size_t>((beat - beat0) / BEATS_PER_CHORD) % chords.size()];
    if (s.clap > 0 && step == STEPS_PER_BEAT / 2) voice_clap(b, t, s.clap);
    if (const char h = pattern_at(s.hats, i); s.hat > 0 && h != '.')
      voice_hat(b, t, s.hat, h == 'o');
    if (const char c = pattern_at(s.bassline, i); s.bass > 0 && c != '.' && c != '-') {
      const int note = chord_tone(chord, 33, 0) + (c == 'o' ? 12 : c == 'f' ? 7 : 0);
      const int held = held_steps(s.bassline, i, steps);
      const double end =
          step_time(beat0 + (i + held) / STEPS_PER_BEAT, (i + held) % STEPS_PER_BEAT);
      voice_bass(b, t, (end - t) * 0.9, static_cast<float>(midi_hz(note)), s.bass, s.bright);
    }
    if (const char c = pattern_at(s.arps, i); s.arp > 0 && c != '.') {
      const auto hz = static_cast<float>(midi_hz(chord_tone(chord, 57, c - '0')));
      const float pan = (i & 1) ? 0.4f : -0.4f;
      // The pluck and two echoes three sixteenths apart, swapping sides.
      voice_pluck(b, t, hz, s.arp, pan);
      voice_pluck(b, t + 0.375, hz, s.arp * 0.35f, -pan);
      voice_pluck(b, t + 0.75, hz, s.arp * 0.12f, pan);
    }
    if (const char c = pattern_at(s.bells, i); s.bell > 0 && c != '.') {
      const auto hz = static_cast<float>(midi_hz(chord_tone(chord, 69, c - '0')));
      voice_bell(b, t, hz, s.bell, (c - '4') * 0.15f);
    }
  }
}

// The whole song into float buses, reverb added.
MusicBuses compose() {
  srand15(0x70C7);
  MusicBuses b = music_buses(SONG_SECONDS);
  // All kicks first: the side-chain they set must be in place before any bass or pad reads it.
  for (size_t i = 0; i + 1 < SECTIONS.size(); ++i) play_kicks(b, SECTIONS[i], SECTIONS[i + 1]);
  for (size_t i = 0; i + 1 < SECTIONS.size(); ++i) play_section(b, SECTIONS[i], SECTIONS[i + 1]);
  for (const Riser& r : RISERS) voice_riser(b, r.start, r.end - r.start, r.level);
  music_reverb(b);
  return b;
}

// Loudness and true peak as players and video sites expect them of the decoded file: -14 LUFS
// and at most -1 dBTP. The encoder takes about half a LU off this song and may overshoot its
// peaks, so the master aims half a LU above and keeps its peaks 1.5 dB below the limit.
constexpr double MASTER_LUFS = -13.5;
constexpr double MASTER_CEILING_DB = -2.5;

// Master: fade in, fade out, loudness and peak, 16 bits.
void master(MusicBuses b, std::vector<int16_t>& left, std::vector<int16_t>& right) {
  for (size_t n = 0; n < b.left.size(); ++n) {
    const double t = static_cast<double>(n) / MUSIC_RATE;
    double gain = std::min(1.0, t / FADE_IN_END);
    if (t >= FADE_OUT_END)
      gain = 0;
    else if (t > FADE_OUT_START)
      gain *= 0.5 + 0.5 * std::cos(3.141592653589793 * (t - FADE_OUT_START) /
                                   (FADE_OUT_END - FADE_OUT_START));
    b.left[n] = static_cast<float>(b.left[n] * gain);
    b.right[n] = static_cast<float>(b.right[n] * gain);
  }
  music_master(b.left, b.right, MASTER_LUFS, MASTER_CEILING_DB);
  const auto to_16 = [](float v) {
    return static_cast<int16_t>(std::clamp(std::lrint(v * 32767.0f), -32768L, 32767L));
  };
  left.resize(b.left.size());
  right.resize(b.right.size());
  for (size_t n = 0; n < b.left.size(); ++n) {
    left[n] = to_16(b.left[n]);
    right[n] = to_16(b.right[n]);
  }
}

// LAME encoder in joint stereo at a constant 160 kbit/s, with the LAME info frame (it carries
// the encoder delay and padding, so gapless decoders such as mpg123 start on sample 0) and no
// ID3 tags, so every run writes the same bytes.
std::string encode_mp3(const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                       std::FILE* file) {
  lame_t lame = lame_init();
  if (!lame) return "cannot start the MP3 encoder";
  lame_set_in_samplerate(lame, MUSIC_RATE);
  lame_set_out_samplerate(lame, MUSIC_RATE);
  lame_set_num_channels(lame, 2);
  lame_set_mode(lame, JOINT_STEREO);
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, 160);
  lame_set_quality(lame, 7);
  lame_set_bWriteVbrTag(lame, 1);
  lame_set_write_id3tag_automatic(lame, 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return "cannot set up the MP3 encoder";
  }
  constexpr int chunk = 1152 * 32;
  std::vector<unsigned char> out(chunk * 5 / 4 + 7200);
  bool written = true;
  for (size_t at = 0; at < left.size() && written; at += chunk) {
    const int count = static_cast<int>(std::min<size_t>(chunk, left.size() - at));
    // LAME takes non-const sample pointers but only reads them.
    const int bytes = lame_encode_buffer(lame, const_cast<int16_t*>(left.data() + at),
                                         const_cast<int16_t*>(right.data() + at), count, out.data(),
                                         static_cast<int>(out.size()));
    written = bytes >= 0 && std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file) ==
                                static_cast<size_t>(bytes);
  }
  if (written) {
    const int bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    written = bytes >= 0 && std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file) ==
                                static_cast<size_t>(bytes);
  }
  if (written) {
    // The info frame was written blank at the start; fill it in now that the length is known.
    const size_t bytes = lame_get_lametag_frame(lame, out.data(), out.size());
    written =
        std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(out.data(), 1, bytes, file) == bytes;
  }
  lame_close(lame);
  return written ? "" : std::string("cannot write file: ") + std::strerror(errno);
}

}  // namespace

std::string write_soundtrack(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::string("cannot create file: ") + std::strerror(errno);
  std::vector<int16_t> left, right;
  master(compose(), left, right);
  std::string error = encode_mp3(left, right, file);
  if (std::fclose(file) != 0 && error.empty())
    error = std::string("cannot write file: ") + std::strerror(errno);
  return error;
}
