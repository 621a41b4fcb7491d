// The soundtrack of a capture: the music file decoded with libavcodec from a chosen sample on,
// converted to an encoder's sample format in stereo at the file's own rate, and started again
// from the top when it ends, as the live stream loops.
#pragma once

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/samplefmt.h>
}

#include <cstdint>
#include <string>

struct Soundtrack;

// Opens `path` and skips to demo time `start` (seconds, rounded to a sample). Returns "" and
// sets `track`, or one line naming the file and the reason and leaves `track` null.
std::string soundtrack_open(Soundtrack*& track, const std::string& path, double start,
                            AVSampleFormat format);
void soundtrack_close(Soundtrack*& track);

// Samples per second of the file, and so of the cut.
int soundtrack_rate(const Soundtrack& track);

// Decodes on until `fifo` holds at least `samples` samples. Returns "" or one line.
std::string soundtrack_fill(Soundtrack& track, AVAudioFifo* fifo, int samples);
