// The show's sound library: one MP3 file streamed from disk and played, looping, on the audio
// device. libmpg123 decodes; SDL2 audio plays on its own thread at the file's rate and channel
// count (SDL converts where the device differs). The calls and error codes are those the music
// start-up (platform/music.h) is written against; nothing above platform/ sees SDL or mpg123.
#pragma once

#include <cstdint>

// The level of the call set this layer provides; callers check it against their minimum.
inline constexpr float SOUND_LIBRARY_VERSION = 3.63f;

// sound_init flags: keep sounding when the window loses the focus. SDL audio never follows the
// window focus, so this is always the behaviour; the flag is accepted for the callers' sake.
inline constexpr unsigned SOUND_INIT_GLOBALFOCUS = 0x2;

// sound_stream_open_file modes.
inline constexpr unsigned SOUND_LOOP_NORMAL = 0x2;        // start again from the top at the end
inline constexpr unsigned SOUND_2D = 0x2000;              // plain stereo playback (the only kind)
// Sample-accurate positions in MPEG streams. libmpg123 keeps a frame index and counts samples
// exactly (gapless), and a loop restarts by reopening the file, so this asks for nothing more.
inline constexpr unsigned SOUND_MPEGACCURATE = 0x20000;

// How many late callbacks the output's figures list one by one.
inline constexpr int SOUND_LATE_GAPS_KEPT = 8;

// sound_stream_play channel: any free channel.
inline constexpr int SOUND_FREE = -1;

// Stream buffer length until sound_stream_set_buffer_size says otherwise, in milliseconds.
inline constexpr int SOUND_DEFAULT_BUFFER_MS = 200;

// Codes of sound_get_error; music_error_text holds their texts.
enum SoundError : int {
  SOUND_ERR_NONE = 0,
  SOUND_ERR_BUSY = 1,             // called after sound_init
  SOUND_ERR_UNINITIALIZED = 2,    // called before sound_init
  SOUND_ERR_INIT = 3,             // no usable audio output
  SOUND_ERR_ALLOCATED = 4,
  SOUND_ERR_PLAY = 5,             // the output could not be started for the stream
  SOUND_ERR_OUTPUT_FORMAT = 6,
  SOUND_ERR_COOPERATIVE_LEVEL = 7,
  SOUND_ERR_CREATE_BUFFER = 8,
  SOUND_ERR_FILE_NOT_FOUND = 9,
  SOUND_ERR_FILE_FORMAT = 10,     // not an MP3 stream
  SOUND_ERR_FILE_BAD = 11,        // exists but cannot be read
  SOUND_ERR_MEMORY = 12,
  SOUND_ERR_VERSION = 13,
  SOUND_ERR_INVALID_PARAM = 14,
  SOUND_ERR_NO_EAX = 15,
  SOUND_ERR_CHANNEL_ALLOC = 16,
  SOUND_ERR_RECORD = 17,
  SOUND_ERR_MEDIAPLAYER = 18,
};

// An open stream; the library owns it and frees it in sound_close.
struct SoundStream;

float sound_get_version();

// Chooses the output before sound_init: 0 is the system's default output, n > 0 is SDL's
// output device n - 1. False (SOUND_ERR_BUSY) after sound_init.
bool sound_set_driver(int driver);

// Starts the audio system and checks that the chosen output opens at `mix_rate` in stereo.
// `max_channels` streams may play at once (one is all the show uses). False on failure, with
// the reason in sound_get_error; the library stays closed then.
bool sound_init(int mix_rate, int max_channels, unsigned flags);

// How far ahead of the output a stream decodes, in milliseconds; applies to streams opened
// afterwards.
bool sound_stream_set_buffer_size(int milliseconds);

// Opens an MP3 file for streaming; `length` 0 means the whole file (the only length there is).
// Null on failure: SOUND_ERR_FILE_NOT_FOUND, SOUND_ERR_FILE_BAD, SOUND_ERR_FILE_FORMAT, ...
SoundStream* sound_stream_open_file(const char* path, unsigned mode, int length);

// Starts the stream at once on the audio thread, on `channel` or on any free one
// (SOUND_FREE). Returns the channel, or -1 with the reason in sound_get_error.
int sound_stream_play(int channel, SoundStream* stream);

// Stops the stream if it plays, frees its channel and the stream itself; null is ignored.
void sound_stream_close(SoundStream* stream);

// What the output has done with a stream since it started to play, for a person to read after a
// run and for the music's own position. The audio thread decodes inside its callback, so the
// output runs dry only when a callback comes late: later after the one before than the output
// holds (held_frames), because the thread was starved.
struct SoundStreamStats {
  int rate = 0;               // sample frames per second
  int buffer_frames = 0;      // sample frames the output takes per callback
  int held_frames = 0;        // frames handed out but not yet heard, at a callback
  bool clocked = false;       // a device plays the stream at the pace of its own clock
  int64_t frames_played = 0;  // frames of the stream handed to the output (silence not counted)
  int64_t last_callback_ns = 0;  // steady clock at the callback that brought frames_played
  int64_t callbacks = 0;
  int64_t late_callbacks = 0;
  double longest_gap_ms = 0.0;  // the longest time between two callbacks
  int64_t longest_gap_at = 0;   // frames played when it ended
  // The first late callbacks: how long the output waited, and the frames played when it ended.
  double late_gap_ms[SOUND_LATE_GAPS_KEPT] = {};
  int64_t late_gap_at[SOUND_LATE_GAPS_KEPT] = {};
};

// The figures of a stream the library holds; all zero for null or a stream already closed.
// Safe to call from any thread while the stream plays.
SoundStreamStats sound_stream_stats(const SoundStream* stream);

// The code of the most recent failure (SOUND_ERR_NONE before any).
int sound_get_error();

// Stops the output, frees every stream and shuts the audio system down. Safe to call at any
// time and more than once; sound_init registers it to run at process exit, so the audio thread
// is stopped before anything it reads is torn down.
void sound_close();
