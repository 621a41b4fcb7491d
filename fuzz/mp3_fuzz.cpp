// The music stream's opener on arbitrary bytes: it opens the stream and decodes its first
// buffer, or refuses with an error code. The library runs on SDL's silent audio output.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/sound_library.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!sound_init(44100, 1, SOUND_INIT_GLOBALFOCUS)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFile file(data, size);
  SoundStream* stream =
      sound_stream_open_file(file.path(), SOUND_LOOP_NORMAL | SOUND_2D | SOUND_MPEGACCURATE, 0);
  if (stream == nullptr && sound_get_error() == 0) std::abort();
  sound_stream_close(stream);
  return 0;
}
