// The music stream: starts the sound library and plays the show's MP3 file, looping. Every
// failure is fatal: an error message box with the library's error text, then exit code 1.
// Called once at start-up, between the two clock starts, so that demo time 0 is the moment
// the stream began; nothing talks to the sound library after that.
#pragma once

#include <string>

#include "core/clock_follow.h"
#include "platform/sound_library.h"

// The lowest sound library version the show accepts.
inline constexpr float MUSIC_MIN_VERSION = 3.63f;

// Starts the sound library (default output, 44100 Hz, 1000 ms of stream buffer); returns only
// on success.
void music_init();

// Opens `path` as a looping stream and starts it; returns only on success.
void music_play(const char* path);

// The music's own position: seconds of it handed to the output since it started (0 before).
// Read for the timing log, beside each time mark.
double music_position();

// Where the output stands with the music, for the demo clock to follow (not clocked before the
// music plays, or where no device plays it).
OutputPosition music_output_position();

// The output's figures for the music stream (all zero before it plays), for the timing log.
SoundStreamStats music_output_stats();

// The library's text for an error code; codes above 18 give "Unknown error".
const char* music_error_text(unsigned code);

// The cores of music_init and music_play: the message-box text of a failure ("" on success).
// On a failure other than the version check the library has been closed again.
std::string music_try_init();
std::string music_try_play(const char* path);

// The version check alone: the message-box text when `version` is below MUSIC_MIN_VERSION.
std::string music_version_text(float version);

// Shows `text` in an error message box, or on standard error as one line after `subject`
// when no display can show a box; then ends the process with exit code 1.
[[noreturn]] void music_fail(const char* subject, const std::string& text);
