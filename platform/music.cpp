#include "platform/music.h"

#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "platform/sound_library.h"

namespace {

// The stream stays open until the process ends; after start-up only the timing log's figures
// are read from it.
SoundStream* music_stream = nullptr;

constexpr const char* ERROR_TEXTS[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

// The text of the library's last failure with its line break, after which the library is
// closed; the error is read first, as closing may not keep it.
std::string library_failure() {
  std::string text = music_error_text(static_cast<unsigned>(sound_get_error()));
  text += '\n';
  sound_close();
  return text;
}

}  // namespace

const char* music_error_text(unsigned code) {
  constexpr unsigned count = sizeof(ERROR_TEXTS) / sizeof(ERROR_TEXTS[0]);
  return code < count ? ERROR_TEXTS[code] : "Unknown error";
}

std::string music_version_text(float version) {
  if (version >= MUSIC_MIN_VERSION) return {};
  char text[64];
  std::snprintf(text, sizeof(text), "Wrong DLL version!\nShould be %.02f\n",
                static_cast<double>(MUSIC_MIN_VERSION));
  return text;
}

std::string music_try_init() {
  // A library that is too old is left as it is: nothing of it has been started.
  std::string text = music_version_text(sound_get_version());
  if (!text.empty()) return text;
  sound_set_driver(0);
  if (!sound_init(44100, 32, SOUND_INIT_GLOBALFOCUS)) return library_failure();
  sound_stream_set_buffer_size(1000);
  return {};
}

std::string music_try_play(const char* path) {
  music_stream = sound_stream_open_file(path, SOUND_LOOP_NORMAL | SOUND_2D | SOUND_MPEGACCURATE, 0);
  if (music_stream == nullptr) return library_failure();
  // A stream that cannot start is a failure too: the show would otherwise run silent.
  if (sound_stream_play(SOUND_FREE, music_stream) < 0) {
    music_stream = nullptr;
    return library_failure();
  }
  return {};
}

double music_position() {
  const SoundStreamStats stats = sound_stream_stats(music_stream);
  return stats.rate == 0 ? 0.0 : static_cast<double>(stats.frames_played) / stats.rate;
}

OutputPosition music_output_position() {
  const SoundStreamStats stats = sound_stream_stats(music_stream);
  return {stats.clocked, stats.rate, stats.frames_played, stats.held_frames,
          stats.last_callback_ns};
}

SoundStreamStats music_output_stats() { return sound_stream_stats(music_stream); }

void music_fail(const char* subject, const std::string& text) {
  show_error_box("Error", text.c_str(), subject);
  std::exit(1);
}

void music_init() {
  const std::string text = music_try_init();
  if (!text.empty()) music_fail("sound library", text);
}

void music_play(const char* path) {
  const std::string text = music_try_play(path);
  if (!text.empty()) music_fail(path, text);
}
