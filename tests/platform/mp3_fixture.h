// MP3 fixtures made on the spot with libmp3lame, and a plain libmpg123 decode to compare the
// sound library's output with.
#pragma once

#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Decoded audio: signed 16-bit samples, channels interleaved.
struct DecodedAudio {
  long rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Writes `seconds` of a rising sweep (a different one per channel, so that no stretch of the
// file repeats another) as a constant-bitrate MP3 with its gapless tag. False if lame fails.
inline bool write_sweep_mp3(const std::string& path, int rate, int channels, double seconds) {
  lame_global_flags* lame = lame_init();
  if (lame == nullptr) return false;
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, rate > 32000 ? 128 : 64);
  lame_set_quality(lame, 7);
  bool ok = lame_init_params(lame) == 0;

  const int frames = static_cast<int>(seconds * rate);
  std::vector<short> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    left[i] = static_cast<short>(12000.0 * std::sin(2.0 * M_PI * (220.0 * t + 150.0 * t * t)));
    right[i] = static_cast<short>(9000.0 * std::sin(2.0 * M_PI * (330.0 * t + 90.0 * t * t)));
  }
  std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * frames + 7200 + 16384));
  int bytes = ok ? lame_encode_buffer(lame, left.data(), right.data(), frames, mp3.data(),
                                      static_cast<int>(mp3.size()))
                 : -1;
  ok = ok && bytes >= 0;
  if (ok) {
    const int tail = lame_encode_flush(lame, mp3.data() + bytes, static_cast<int>(mp3.size()) - bytes);
    ok = tail >= 0;
    bytes += tail;
  }
  FILE* file = ok ? std::fopen(path.c_str(), "w+b") : nullptr;
  if (file != nullptr) {
    ok = std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), file) == static_cast<size_t>(bytes);
    lame_mp3_tags_fid(lame, file);  // the tag frame with the encoder delay and padding
    ok = std::fclose(file) == 0 && ok;
  } else {
    ok = false;
  }
  lame_close(lame);
  return ok;
}

// The whole file decoded by libmpg123 as the sound library sets it up: gapless, 16-bit.
inline DecodedAudio decode_mp3(const std::string& path) {
  DecodedAudio audio;
  mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
  if (decoder == nullptr) return audio;
  mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  mpg123_format_none(decoder);
  for (size_t i = 0; i < rate_count; ++i) {
    mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  int encoding = 0;
  if (mpg123_open(decoder, path.c_str()) == MPG123_OK &&
      mpg123_getformat(decoder, &audio.rate, &audio.channels, &encoding) == MPG123_OK) {
    int16_t block[4096];
    size_t bytes = 0;
    int result = MPG123_OK;
    while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
      result = mpg123_read(decoder, block, sizeof(block), &bytes);
      audio.samples.insert(audio.samples.end(), block, block + bytes / sizeof(int16_t));
    }
  }
  mpg123_delete(decoder);
  return audio;
}
