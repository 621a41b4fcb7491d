// The soundtrack's instruments: each adds one note into the song's mix buses.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int MUSIC_RATE = 44100;
// The side-chain gain is kept for every block of this many samples.
inline constexpr int MUSIC_DUCK_SHIFT = 6;

// The whole song as float buses: left and right, a mono send to the reverb, and the side-chain
// gain (one value per 64 samples) that the kick imposes on the bass and the pads.
struct MusicBuses {
  std::vector<float> left;
  std::vector<float> right;
  std::vector<float> send;
  std::vector<float> duck;
};

// Buses of `seconds` of silence with the side-chain gain at 1.
MusicBuses music_buses(double seconds);

// Lowers the side-chain gain after a kick at time t by `depth`, recovering in about 150 ms.
void music_duck(MusicBuses& b, double t, float depth);

// Drums: kick (falling sine), clap (band-passed noise bursts), hat (high-passed noise, closed or
// open) and crash (long bright noise).
void voice_kick(MusicBuses& b, double t, float level);
void voice_clap(MusicBuses& b, double t, float level);
void voice_hat(MusicBuses& b, double t, float level, bool open);
void voice_crash(MusicBuses& b, double t, float level);

// Bass: saw and sine through a resonant low-pass whose cutoff snaps shut; `bright` opens it.
void voice_bass(MusicBuses& b, double t, double dur, float freq, float level, float bright);
// Pad: four detuned saws per note, two a side, through a slowly breathing low-pass.
void voice_pad(MusicBuses& b, double t, double dur, float freq, float level, float bright);
// Pluck: a saw through a quickly closing low-pass, panned (-1 left .. 1 right).
void voice_pluck(MusicBuses& b, double t, float freq, float level, float pan);
// Bell: two-operator FM with a decaying index.
void voice_bell(MusicBuses& b, double t, float freq, float level, float pan);
// Riser: noise through a band-pass sweeping up over [t, t + dur), growing louder.
void voice_riser(MusicBuses& b, double t, double dur, float level);

// Adds the reverb of the send bus into left and right.
void music_reverb(MusicBuses& b);
