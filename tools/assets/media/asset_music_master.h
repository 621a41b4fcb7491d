// Mastering of the soundtrack to what players and video sites expect: loudness measured as
// ITU-R BS.1770 defines it (K-weighted, gated, in LUFS), true peak estimated on the signal
// four times oversampled (in dBTP), and a look-ahead limiter that holds the true peak down.
// Samples are floats with full scale at 1.
#pragma once

#include <vector>

// Integrated loudness of a stereo signal at MUSIC_RATE, in LUFS; -70 or below for silence.
double music_loudness(const std::vector<float>& left, const std::vector<float>& right);

// The highest sample of either channel, four times oversampled, in dB of full scale.
double music_true_peak(const std::vector<float>& left, const std::vector<float>& right);

// Scales the song to `lufs` and limits its true peak to `ceiling_db`, both channels by one
// gain, then scales again for what the limiter took, a few times over.
void music_master(std::vector<float>& left, std::vector<float>& right, double lufs,
                  double ceiling_db);
