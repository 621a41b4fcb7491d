// AVI files written through libavformat and libavcodec, for the kit's forest clip and the
// tests' clips: the muxer (bit-exact, so the same frames give the same bytes), one video
// stream, and the stream's encoder when its frames are coded. Each step returns "" or the
// reason it failed.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

// The FFmpeg objects of one file being written, released together on every path out.
struct AviWriter {
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  AviWriter() = default;
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;
  ~AviWriter();
};

// How the stream's frames are coded. `quality` is the fixed quantiser scale; `gop` the frames
// from one key frame to the next, 0 for the codec's own choice.
struct AviEncoding {
  AVCodecID codec = AV_CODEC_ID_NONE;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  int width = 0;
  int height = 0;
  int fps = 0;
  int quality = 0;
  int gop = 0;
};

// Sets up the muxer for `path` with one stream at `fps`, a frame and a packet; no file is
// touched yet.
std::string avi_open(AviWriter& writer, const std::string& path, int fps);

// Opens the stream's encoder and gives the writer's frame its buffers.
std::string avi_open_encoder(AviWriter& writer, const AviEncoding& encoding);

// Creates the file and writes the header.
std::string avi_begin(AviWriter& writer, const std::string& path);

// Writes one packet of the stream.
std::string avi_write_packet(AviWriter& writer, AVPacket* packet);

// Hands one frame (or, with null, the end of the stream) to the encoder and writes what it
// gives back.
std::string avi_encode(AviWriter& writer, AVFrame* input);

// Writes the index and closes the file.
std::string avi_finish(AviWriter& writer);
