// The sound library in the browser: Web Audio plays the music. The page makes the audio context
// on the viewer's click (browsers start no sound without one) and decodes the MP3 file before it,
// so the calls here stay synchronous: a stream is the decoded music, played by one looping
// buffer source. Its position is what the page reckons heard (from the output's timestamp) at a
// moment of the page's clock, which is the monotonic clock the demo clock reads.
#include <emscripten.h>

#include <cstdlib>

#include "platform/sound_library.h"

struct SoundStream {
  bool playing = false;
};

namespace {

// Codes the page's music object answers with.
constexpr int WEB_OK = 0;

// 1 when the page has an audio context that is running (or starting, after the click).
EM_JS(int, web_audio_ready, (), {
  const audio = Module['audio'];
  return audio && audio.context && audio.context.state !== 'closed' ? 1 : 0;
});

// Whether the page decoded the file at `path`: 0, or the library's error code.
EM_JS(int, web_audio_open, (const char* path), {
  const audio = Module['audio'];
  const name = UTF8ToString(path);
  if (!audio || !audio.decoded || audio.decoded.path !== name) return 9;
  return audio.decoded.buffer ? 0 : audio.decoded.error;
});

// Starts the decoded music at once, looping; 0, or the library's error code.
EM_JS(int, web_audio_play, (), {
  const audio = Module['audio'];
  try {
    const source = audio.context.createBufferSource();
    source.buffer = audio.decoded.buffer;
    source.loop = true;
    source.connect(audio.context.destination);
    audio.startTime = audio.context.currentTime;
    source.start(audio.startTime);
    audio.source = source;
    return 0;
  } catch (error) {
    return 5;
  }
});

// Where the output stands: the rate, the frames handed to the output (rendered by the context),
// the frames of those not heard yet, and the page clock's reading in ms when that was so (the
// page's audio.heard()).
EM_JS(void, web_audio_position, (double* out), {
  const audio = Module['audio'];
  const context = audio.context;
  const rendered = Math.max(0, context.currentTime - audio.startTime);
  const heard = audio.heard();
  const rate = context.sampleRate;
  HEAPF64[out >> 3] = rate;
  HEAPF64[(out >> 3) + 1] = Math.round(rendered * rate);
  HEAPF64[(out >> 3) + 2] = Math.round(Math.max(0, rendered - heard.seconds) * rate);
  HEAPF64[(out >> 3) + 3] = heard.at;
  // A context still starting plays the music as soon as it runs: the clock waits for it.
  HEAPF64[(out >> 3) + 4] = context.state === 'closed' ? 0 : 1;
});

EM_JS(void, web_audio_stop, (), {
  const audio = Module['audio'];
  if (!audio || !audio.source) return;
  audio.source.stop();
  audio.source.disconnect();
  audio.source = null;
});

int last_error = SOUND_ERR_NONE;
bool initialized = false;
SoundStream* music = nullptr;

template <typename Result>
Result fail(int code, Result result) {
  last_error = code;
  return result;
}

}  // namespace

float sound_get_version() { return SOUND_LIBRARY_VERSION; }

bool sound_set_driver(int) { return initialized ? fail(SOUND_ERR_BUSY, false) : true; }

// The page's context runs at the output's own rate; the mixing rate asked for is the music's,
// which the context converts.
bool sound_init(int, int, unsigned) {
  if (initialized) return fail(SOUND_ERR_BUSY, false);
  if (web_audio_ready() == 0) return fail(SOUND_ERR_INIT, false);
  initialized = true;
  std::atexit(sound_close);
  return true;
}

bool sound_stream_set_buffer_size(int) {
  return initialized ? true : fail(SOUND_ERR_UNINITIALIZED, false);
}

SoundStream* sound_stream_open_file(const char* path, unsigned, int) {
  if (!initialized) return fail(SOUND_ERR_UNINITIALIZED, static_cast<SoundStream*>(nullptr));
  if (music != nullptr) return fail(SOUND_ERR_CHANNEL_ALLOC, static_cast<SoundStream*>(nullptr));
  const int status = web_audio_open(path);
  if (status != WEB_OK) return fail(status, static_cast<SoundStream*>(nullptr));
  music = new SoundStream;
  return music;
}

int sound_stream_play(int, SoundStream* stream) {
  if (!initialized) return fail(SOUND_ERR_UNINITIALIZED, -1);
  if (stream == nullptr || stream != music || stream->playing) {
    return fail(SOUND_ERR_INVALID_PARAM, -1);
  }
  const int status = web_audio_play();
  if (status != WEB_OK) return fail(status, -1);
  stream->playing = true;
  return 0;
}

void sound_stream_close(SoundStream* stream) {
  if (stream == nullptr || stream != music) return;
  if (stream->playing) web_audio_stop();
  delete music;
  music = nullptr;
}

SoundStreamStats sound_stream_stats(const SoundStream* stream) {
  if (stream == nullptr || stream != music || !stream->playing) return {};
  double position[5];
  web_audio_position(position);
  SoundStreamStats stats;
  stats.rate = static_cast<int>(position[0]);
  stats.frames_played = static_cast<int64_t>(position[1]);
  stats.held_frames = static_cast<int>(position[2]);
  stats.last_callback_ns = static_cast<int64_t>(position[3] * 1e6);
  stats.clocked = position[4] != 0;
  return stats;
}

int sound_get_error() { return last_error; }

void sound_close() {
  sound_stream_close(music);
  initialized = false;
}
