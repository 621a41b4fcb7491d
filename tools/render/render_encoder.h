// The video file of a capture: the show's frames, enlarged K times with nearest neighbours,
// and the music cut to the same range, encoded and muxed through libavcodec and libavformat.
// The file grows as PATH.part beside PATH and takes its name only when it is finished, so a
// failed run never leaves a half-written file under the name asked for.
#pragma once

#include <cstdint>
#include <string>

enum class VideoFormat {
  None,
  Mp4,  // H.264 (yuv420p) and AAC, for players and video sites
  Mkv,  // lossless FFV1 (RGB) and FLAC, for editing and re-encoding
};

// The format a file name asks for by its extension, or None.
VideoFormat video_format_of(const std::string& path);

// "" when this libavcodec has the encoders of `format`, else one line naming the missing one.
std::string video_encoders_missing(VideoFormat format);

struct VideoSettings {
  std::string path;   // the finished file
  std::string music;  // the music file, cut from `start` on
  VideoFormat format = VideoFormat::None;
  int width = 0;  // of the frames handed in
  int height = 0;
  int scale = 1;  // 1..4: each pixel becomes a scale x scale block
  int fps = 0;
  double start = 0;  // demo time of the first frame, seconds
};

struct VideoEncoder;

// Opens the music and the encoders and starts PATH.part. Returns "" and sets `encoder`, or one
// line naming the file and the reason and leaves `encoder` null with no file behind.
std::string encoder_open(VideoEncoder*& encoder, const VideoSettings& settings);

// Encodes one frame of 0x??RRGGBB pixels (the top byte is ignored) and the music that plays
// while it is shown.
std::string encoder_write(VideoEncoder& encoder, const uint32_t* pixels);

// Drains the encoders, finishes the file and gives it its name.
std::string encoder_finish(VideoEncoder& encoder);

// Frames written so far.
int encoder_frames(const VideoEncoder& encoder);

// Releases everything; a file that was not finished is removed.
void encoder_close(VideoEncoder*& encoder);

// Nearest-neighbour enlargement: each pixel of the width x height source becomes a k x k block
// of `dst`, whose rows lie `dst_stride` pixels apart.
void enlarge_nearest(uint32_t* dst, int dst_stride, const uint32_t* src, int width, int height,
                     int k);
