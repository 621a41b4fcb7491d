#include "platform/sound_library.h"

#include <SDL.h>
#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// A stream: the decoder, and a ring of decoded samples that runs ahead of the output by the
// buffer length. Before sound_stream_play only the calling thread touches it; afterwards only
// the audio callback does, until sound_close has stopped the device, except for the output
// figures, which other threads read.
struct SoundStream {
  mpg123_handle* decoder = nullptr;
  std::string path;
  int rate = 0;
  int channels = 0;
  bool loop = false;
  bool ended = false;            // the decoder has nothing more to give
  long pass_samples = 0;         // samples decoded since the last start from the top
  std::vector<int16_t> ring;     // interleaved samples waiting for the output
  size_t ring_read = 0;
  size_t ring_count = 0;
  SDL_AudioDeviceID device = 0;  // non-zero while playing
  int channel = -1;
  int buffer_frames = 0;         // the output's buffer, set before the device starts
  bool clocked = false;          // the driver plays at a device's pace (not SDL's dummy or disk)
  int64_t last_callback_ns = 0;  // steady clock at the previous callback; 0 before the first
  // The music handed out and the moment of the callback that handed it out, published together:
  // `published` is odd while the callback changes the two.
  std::atomic<uint32_t> published{0};
  std::atomic<int64_t> frames_played{0};
  std::atomic<int64_t> callback_ns{0};
  std::atomic<int64_t> callbacks{0};
  std::atomic<int64_t> late_callbacks{0};
  std::atomic<int64_t> longest_gap_ns{0};
  std::atomic<int64_t> longest_gap_at{0};  // frames played when the longest gap ended
  std::atomic<int64_t> late_gap_ns[SOUND_LATE_GAPS_KEPT] = {};
  std::atomic<int64_t> late_gap_at[SOUND_LATE_GAPS_KEPT] = {};
};

namespace {

struct SoundSystem {
  bool initialised = false;
  bool exit_hook = false;
  int driver = 0;
  std::string device_name;       // empty: the system's default output
  int buffer_ms = SOUND_DEFAULT_BUFFER_MS;
  int error = SOUND_ERR_NONE;
  std::vector<SoundStream*> streams;
  std::vector<SoundStream*> channels;  // the stream playing on each channel, or null
};

SoundSystem sound;

// Records the reason of a failed call and gives back the call's failure result.
template <typename Result>
Result fail(SoundError code, Result result) {
  sound.error = code;
  return result;
}

bool fail(SoundError code) { return fail(code, false); }

// Output buffer in sample frames: the largest power of two up to 100 ms at `rate` (4096 at
// 44.1 kHz). On a busy two-core machine the audio thread can wait for the processor longer than
// its priority suggests (the scheduler shares the processor between sessions first): in the
// soak, 23 ms ran dry hundreds of times a run and 46 ms tens of times. The music still starts
// with the first buffer, and the demo clock takes off what the output holds.
int device_buffer_frames(int rate) {
  int frames = 1;
  while (frames * 2 * 10 <= rate) frames *= 2;
  return frames;
}

// Sample frames the output holds beyond the music heard, at the moment of a callback: the buffer
// just filled, and what the sound server or the device still plays. PulseAudio reports 0.6 to
// 0.8 of a buffer for the latter (its buffer and sink latency, read in the soak); a device with
// two periods holds up to one.
int held_frames(int buffer_frames) { return buffer_frames + buffer_frames * 3 / 4; }

// The device name SDL_OpenAudioDevice takes for the chosen output.
const char* output_name() { return sound.device_name.empty() ? nullptr : sound.device_name.c_str(); }

// Starts the decoder again at the top of the file.
bool reopen(SoundStream& stream) {
  mpg123_close(stream.decoder);
  return mpg123_open(stream.decoder, stream.path.c_str()) == MPG123_OK;
}

// Decodes up to `count` samples into `dst`, starting again from the top at the end of a looping
// stream. Returns the samples written; 0 only once the stream has ended.
size_t decode_samples(SoundStream& stream, int16_t* dst, size_t count) {
  size_t written = 0;
  while (written < count && !stream.ended) {
    size_t bytes = 0;
    const int result = mpg123_read(stream.decoder, dst + written,
                                   (count - written) * sizeof(int16_t), &bytes);
    written += bytes / sizeof(int16_t);
    stream.pass_samples += static_cast<long>(bytes / sizeof(int16_t));
    if (result == MPG123_OK || result == MPG123_NEW_FORMAT) continue;
    // The end of the file, or a part the decoder cannot get past: loop, unless a whole pass
    // gave nothing (a loop over an empty stream would never return). The file is opened
    // afresh: a seek to sample 0 leaves decoder state behind that shifts some samples by one.
    if (stream.loop && stream.pass_samples > 0 && reopen(stream)) {
      stream.pass_samples = 0;
    } else {
      stream.ended = true;
    }
  }
  return written;
}

// Decodes until the ring is full or the stream has ended.
void fill_ring(SoundStream& stream) {
  const size_t capacity = stream.ring.size();
  while (stream.ring_count < capacity && !stream.ended) {
    const size_t write = (stream.ring_read + stream.ring_count) % capacity;
    const size_t space = std::min(capacity - write, capacity - stream.ring_count);
    stream.ring_count += decode_samples(stream, stream.ring.data() + write, space);
  }
}

int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Counts a callback and measures how long the output waited for it. A wait longer than all the
// output holds means it ran dry. Returns the moment of the callback.
int64_t time_callback(SoundStream& stream) {
  const int64_t now = steady_ns();
  if (stream.last_callback_ns != 0) {
    const int64_t gap = now - stream.last_callback_ns;
    const int64_t held = 1'000'000'000LL * held_frames(stream.buffer_frames) / stream.rate;
    if (gap > held) {
      const int64_t late = stream.late_callbacks.fetch_add(1, std::memory_order_relaxed);
      if (late < SOUND_LATE_GAPS_KEPT) {
        stream.late_gap_ns[late].store(gap, std::memory_order_relaxed);
        stream.late_gap_at[late].store(stream.frames_played.load(std::memory_order_relaxed),
                                       std::memory_order_relaxed);
      }
    }
    if (gap > stream.longest_gap_ns.load(std::memory_order_relaxed)) {
      stream.longest_gap_ns.store(gap, std::memory_order_relaxed);
      stream.longest_gap_at.store(stream.frames_played.load(std::memory_order_relaxed),
                                  std::memory_order_relaxed);
    }
  }
  stream.last_callback_ns = now;
  stream.callbacks.fetch_add(1, std::memory_order_relaxed);
  return now;
}

// Publishes the music handed out up to the callback at `now`; only the audio thread writes.
void publish_position(SoundStream& stream, int64_t handed_out, int64_t now) {
  const uint32_t version = stream.published.load(std::memory_order_relaxed);
  stream.published.store(version + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  stream.frames_played.store(handed_out, std::memory_order_relaxed);
  stream.callback_ns.store(now, std::memory_order_relaxed);
  stream.published.store(version + 2, std::memory_order_release);
}

// Reads the music handed out and the moment of its callback as one pair.
void read_position(const SoundStream& stream, int64_t& handed_out, int64_t& at) {
  for (;;) {
    const uint32_t before = stream.published.load(std::memory_order_acquire);
    handed_out = stream.frames_played.load(std::memory_order_relaxed);
    at = stream.callback_ns.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (before % 2 == 0 && stream.published.load(std::memory_order_relaxed) == before) return;
    std::this_thread::yield();
  }
}

// SDL's audio thread: hands out decoded samples (silence once a stream without loop has
// ended), then decodes ahead again to refill the ring.
void SDLCALL stream_callback(void* userdata, Uint8* out, int len) {
  SoundStream& stream = *static_cast<SoundStream*>(userdata);
  const int64_t now = time_callback(stream);
  int16_t* dst = reinterpret_cast<int16_t*>(out);
  const size_t requested = static_cast<size_t>(len) / sizeof(int16_t);
  size_t wanted = requested;
  const size_t capacity = stream.ring.size();
  while (wanted > 0 && stream.ring_count > 0) {
    const size_t run = std::min({wanted, stream.ring_count, capacity - stream.ring_read});
    std::memcpy(dst, stream.ring.data() + stream.ring_read, run * sizeof(int16_t));
    dst += run;
    wanted -= run;
    stream.ring_read = (stream.ring_read + run) % capacity;
    stream.ring_count -= run;
  }
  std::memset(dst, 0, wanted * sizeof(int16_t));
  const auto handed_out = static_cast<int64_t>((requested - wanted) / stream.channels);
  publish_position(stream, stream.frames_played.load(std::memory_order_relaxed) + handed_out, now);
  fill_ring(stream);
}

void free_stream(SoundStream* stream) {
  if (stream->device != 0) SDL_CloseAudioDevice(stream->device);
  mpg123_delete(stream->decoder);
  delete stream;
}

// Opens the chosen output for a moment at the mixing rate in stereo, so that an output that
// cannot play is reported by sound_init rather than found when the music should start.
bool probe_output(int mix_rate) {
  SDL_AudioSpec want{};
  want.freq = mix_rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(device_buffer_frames(mix_rate));
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(output_name(), 0, &want, nullptr, 0);
  if (device == 0) return false;
  SDL_CloseAudioDevice(device);
  return true;
}

// Restricts the decoder to signed 16-bit output at any rate and channel count it meets.
void allow_s16_only(mpg123_handle* decoder) {
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  mpg123_format_none(decoder);
  for (size_t i = 0; i < rate_count; ++i) {
    mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
}

// Opens the decoder on `path` and learns the stream's format; the error code on failure.
SoundError open_decoder(SoundStream& stream, const char* path) {
  struct stat info{};
  if (stat(path, &info) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? SOUND_ERR_FILE_NOT_FOUND : SOUND_ERR_FILE_BAD;
  }
  if (!S_ISREG(info.st_mode)) return SOUND_ERR_FILE_BAD;

  int status = MPG123_OK;
  stream.decoder = mpg123_new(nullptr, &status);
  if (stream.decoder == nullptr) return SOUND_ERR_MEMORY;
  // Gapless decoding drops the encoder's padding, so the loop joins without a click or gap.
  mpg123_param(stream.decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  allow_s16_only(stream.decoder);
  if (mpg123_open(stream.decoder, path) != MPG123_OK) return SOUND_ERR_FILE_BAD;

  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(stream.decoder, &rate, &channels, &encoding) != MPG123_OK) {
    return SOUND_ERR_FILE_FORMAT;
  }
  // One format for the whole stream, the one the output opens with: a file whose later frames
  // change rate or channel count is converted by the decoder rather than played garbled.
  mpg123_format_none(stream.decoder);
  mpg123_format(stream.decoder, rate, channels, MPG123_ENC_SIGNED_16);
  stream.path = path;
  stream.rate = static_cast<int>(rate);
  stream.channels = channels;
  return SOUND_ERR_NONE;
}

}  // namespace

float sound_get_version() { return SOUND_LIBRARY_VERSION; }

bool sound_set_driver(int driver) {
  if (sound.initialised) return fail(SOUND_ERR_BUSY);
  if (driver < 0) return fail(SOUND_ERR_INVALID_PARAM);
  sound.driver = driver;
  return true;
}

bool sound_init(int mix_rate, int max_channels, unsigned flags) {
  (void)flags;  // SOUND_INIT_GLOBALFOCUS is how SDL audio always behaves
  if (sound.initialised) return fail(SOUND_ERR_BUSY);
  if (mix_rate < 4000 || mix_rate > 192000 || max_channels < 1) {
    return fail(SOUND_ERR_INVALID_PARAM);
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SOUND_ERR_INIT);
  sound.device_name.clear();
  if (sound.driver > 0) {
    const char* name = sound.driver <= SDL_GetNumAudioDevices(0)
                           ? SDL_GetAudioDeviceName(sound.driver - 1, 0)
                           : nullptr;
    if (name == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return fail(SOUND_ERR_INIT);
    }
    sound.device_name = name;
  }
  if (!probe_output(mix_rate)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(SOUND_ERR_INIT);
  }
  if (!sound.exit_hook) {
    std::atexit(sound_close);
    sound.exit_hook = true;
  }
  sound.channels.assign(static_cast<size_t>(max_channels), nullptr);
  sound.initialised = true;
  return true;
}

bool sound_stream_set_buffer_size(int milliseconds) {
  if (milliseconds < 1 || milliseconds > 10000) return fail(SOUND_ERR_INVALID_PARAM);
  sound.buffer_ms = milliseconds;
  return true;
}

SoundStream* sound_stream_open_file(const char* path, unsigned mode, int length) {
  if (!sound.initialised) return fail(SOUND_ERR_UNINITIALIZED, nullptr);
  if (path == nullptr || length != 0) return fail(SOUND_ERR_INVALID_PARAM, nullptr);
  SoundStream* stream = new SoundStream;
  const SoundError error = open_decoder(*stream, path);
  if (error != SOUND_ERR_NONE) {
    free_stream(stream);
    return fail(error, nullptr);
  }
  stream->loop = (mode & SOUND_LOOP_NORMAL) != 0;
  // The ring holds the buffer length, and never less than two output buffers.
  const long frames = std::max(static_cast<long>(sound.buffer_ms) * stream->rate / 1000,
                               2L * device_buffer_frames(stream->rate));
  stream->ring.assign(static_cast<size_t>(frames * stream->channels), 0);
  fill_ring(*stream);
  sound.streams.push_back(stream);
  return stream;
}

int sound_stream_play(int channel, SoundStream* stream) {
  if (!sound.initialised) return fail(SOUND_ERR_UNINITIALIZED, -1);
  const int channel_count = static_cast<int>(sound.channels.size());
  if (stream == nullptr || channel < SOUND_FREE || channel >= channel_count) {
    return fail(SOUND_ERR_INVALID_PARAM, -1);
  }
  if (stream->device != 0) return stream->channel;
  if (channel == SOUND_FREE) {
    const auto free_slot = std::find(sound.channels.begin(), sound.channels.end(), nullptr);
    if (free_slot == sound.channels.end()) return fail(SOUND_ERR_CHANNEL_ALLOC, -1);
    channel = static_cast<int>(free_slot - sound.channels.begin());
  } else if (sound.channels[static_cast<size_t>(channel)] != nullptr) {
    return fail(SOUND_ERR_CHANNEL_ALLOC, -1);
  }

  // The device takes the stream's own rate and channel count; SDL converts where the
  // hardware differs.
  SDL_AudioSpec want{};
  want.freq = stream->rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(stream->channels);
  stream->buffer_frames = device_buffer_frames(stream->rate);
  want.samples = static_cast<Uint16>(stream->buffer_frames);
  want.callback = stream_callback;
  want.userdata = stream;
  stream->device = SDL_OpenAudioDevice(output_name(), 0, &want, nullptr, 0);
  if (stream->device == 0) return fail(SOUND_ERR_PLAY, -1);
  stream->channel = channel;
  // SDL's dummy and disk drivers pace themselves with sleeps: no device clock to follow.
  const char* driver = SDL_GetCurrentAudioDriver();
  stream->clocked =
      driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "disk") != 0;
  sound.channels[static_cast<size_t>(channel)] = stream;
  SDL_PauseAudioDevice(stream->device, 0);
  return channel;
}

void sound_stream_close(SoundStream* stream) {
  if (stream == nullptr) return;
  std::erase(sound.streams, stream);
  std::replace(sound.channels.begin(), sound.channels.end(), stream,
               static_cast<SoundStream*>(nullptr));
  free_stream(stream);
}

SoundStreamStats sound_stream_stats(const SoundStream* stream) {
  SoundStreamStats stats;
  if (std::find(sound.streams.begin(), sound.streams.end(), stream) == sound.streams.end()) {
    return stats;
  }
  stats.rate = stream->rate;
  stats.buffer_frames = stream->buffer_frames;
  stats.held_frames = held_frames(stream->buffer_frames);
  read_position(*stream, stats.frames_played, stats.last_callback_ns);
  // A device that is lost or closed stops playing, though SDL may go on calling back.
  stats.clocked = stream->clocked && stream->device != 0 &&
                  SDL_GetAudioDeviceStatus(stream->device) == SDL_AUDIO_PLAYING;
  stats.callbacks = stream->callbacks.load(std::memory_order_relaxed);
  stats.late_callbacks = stream->late_callbacks.load(std::memory_order_relaxed);
  stats.longest_gap_ms =
      static_cast<double>(stream->longest_gap_ns.load(std::memory_order_relaxed)) / 1e6;
  stats.longest_gap_at = stream->longest_gap_at.load(std::memory_order_relaxed);
  for (int i = 0; i < SOUND_LATE_GAPS_KEPT; ++i) {
    stats.late_gap_ms[i] =
        static_cast<double>(stream->late_gap_ns[i].load(std::memory_order_relaxed)) / 1e6;
    stats.late_gap_at[i] = stream->late_gap_at[i].load(std::memory_order_relaxed);
  }
  return stats;
}

int sound_get_error() { return sound.error; }

void sound_close() {
  for (SoundStream* stream : sound.streams) free_stream(stream);
  sound.streams.clear();
  sound.channels.clear();
  if (sound.initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sound.initialised = false;
  sound.driver = 0;
  sound.buffer_ms = SOUND_DEFAULT_BUFFER_MS;
}
