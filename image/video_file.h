// Our video-file layer: the first video stream of a clip and a frame decoder that hands out
// each frame as a packed bottom-up 24-bit bitmap, over FFmpeg (any container and codec it
// reads: Cinepak, Indeo, MJPEG, MS Video 1, DivX/Xvid, uncompressed, ...).
//
// A bitmap is a BitmapInfoHeader, a colour table of `colorsUsed` 4-byte entries (none from
// this decoder), then `height` rows of blue, green, red triples, the bottom row first, each
// row padded with zero bytes to a multiple of 4.
#pragma once

#include <cstdint>
#include <string>

// The header in front of every decoded frame, laid out as a device-independent bitmap's.
struct BitmapInfoHeader {
  uint32_t size;         // bytes of this header: 40
  int32_t width;         // pixels per row
  int32_t height;        // rows; positive, so the rows run bottom-up
  uint16_t planes;       // 1
  uint16_t bitCount;     // 24
  uint32_t compression;  // 0: uncompressed
  uint32_t sizeImage;    // bytes of the padded rows
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t colorsUsed;  // colour-table entries after the header
  uint32_t colorsImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "the bitmap header is 40 packed bytes");

// Bytes in one row of a 24-bit bitmap `width` pixels wide, padding included.
inline int32_t bitmap_row_bytes(int32_t width) { return (width * 3 + 3) & ~3; }

// The frame rectangle in pixels (left and top 0), and the stream length in frames.
struct VideoStreamInfo {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t length;
};

struct VideoStream;
struct FrameDecoder;

// Opens the first video stream of the file for reading. On failure returns nullptr and sets
// `error` to one line: the path, a colon and the reason.
VideoStream* video_stream_open(const char* path, std::string& error);

VideoStreamInfo video_stream_info(const VideoStream* stream);

// Start time of frame `sample` in milliseconds, rounded to the nearest; for the length it is
// the duration of the stream.
int32_t video_stream_sample_to_time(const VideoStream* stream, int32_t sample);

// Opens a decoder for the stream's codec, delivering frames of the stream's frame size. On
// failure returns nullptr and sets `error` to the path and the reason.
FrameDecoder* video_decoder_open(VideoStream* stream, std::string& error);

// The bitmap of frame `index` (0-based), owned by the decoder and valid until its next call;
// nullptr when the index lies outside the stream or the frame cannot be decoded. Asking for
// the frame after the previous one decodes on; other requests seek to the nearest key frame
// at or before the frame and decode forward from there, unless that key frame lies behind
// the decoder's position.
const BitmapInfoHeader* video_decoder_frame(FrameDecoder* decoder, int32_t index);

// Seeks the decoder has made since it was opened.
int64_t video_decoder_seek_count(const FrameDecoder* decoder);

// Close the decoder before the stream it reads.
void video_decoder_close(FrameDecoder* decoder);
void video_stream_close(VideoStream* stream);

// FFmpeg's text for one of its error codes (a negative AVERROR value); every FFmpeg user of the
// program words its failures with it.
std::string av_error(int code);
