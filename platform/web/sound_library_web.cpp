// The sound library in the browser build, which has no audio output yet (the page that plays
// the show with its music comes later): sound_init fails with SOUND_ERR_INIT, as on a machine
// without a sound device, and every stream call finds the library closed.
#include "platform/sound_library.h"

namespace {

int last_error = SOUND_ERR_NONE;

template <typename Result>
Result fail(SoundError code, Result result) {
  last_error = code;
  return result;
}

}  // namespace

float sound_get_version() { return SOUND_LIBRARY_VERSION; }
bool sound_set_driver(int) { return true; }
bool sound_init(int, int, unsigned) { return fail(SOUND_ERR_INIT, false); }
bool sound_stream_set_buffer_size(int) { return fail(SOUND_ERR_UNINITIALIZED, false); }

SoundStream* sound_stream_open_file(const char*, unsigned, int) {
  return fail(SOUND_ERR_UNINITIALIZED, static_cast<SoundStream*>(nullptr));
}

int sound_stream_play(int, SoundStream*) { return fail(SOUND_ERR_UNINITIALIZED, -1); }
void sound_stream_close(SoundStream*) {}
SoundStreamStats sound_stream_stats(const SoundStream*) { return {}; }
int sound_get_error() { return last_error; }
void sound_close() {}
