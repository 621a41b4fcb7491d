/*
 * Writes an AVI file with one video stream through libavformat and libavcodec, each step returning
 * an empty string on success or a one-line reason. The calls must run in order: avi_open, then
 * avi_open_encoder if frames are coded, then avi_begin, then avi_encode or avi_write_packet per
 * frame, then avi_finish. avi_open_encoder needs the stream, frame and format that avi_open set
 * up, and copies the codec settings into the stream before avi_begin writes the header. Whatever
 * was allocated is freed by the destructor, even after a failed step.
 */
#include "tools/assets/media/asset_avi.h"

#include "image/video_file.h"

AviWriter::~AviWriter() {
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  // Only the guard on format is needed here: avio_closep nulls pb, so a file that avi_finish
  // already closed is not closed twice.
  if (format) avio_closep(&format->pb);
  avformat_free_context(format);
}

std::string avi_open(AviWriter& writer, const std::string& path, int fps) {
  if (avformat_alloc_output_context2(&writer.format, nullptr, "avi", path.c_str()) < 0 ||
      !writer.format)
    return "cannot set up the AVI writer";
  // No library versions or times in the file: the same bytes on every run.
  writer.format->flags |= AVFMT_FLAG_BITEXACT;
  writer.stream = avformat_new_stream(writer.format, nullptr);
  writer.frame = av_frame_alloc();
  writer.packet = av_packet_alloc();
  if (!writer.stream || !writer.frame || !writer.packet) return "out of memory";
  writer.stream->time_base = {1, fps};
  writer.stream->avg_frame_rate = {fps, 1};
  return "";
}

std::string avi_open_encoder(AviWriter& writer, const AviEncoding& encoding) {
  const AVCodec* codec = avcodec_find_encoder(encoding.codec);
  if (!codec) return std::string("no ") + avcodec_get_name(encoding.codec) + " encoder";
  AVCodecContext* encoder = writer.encoder = avcodec_alloc_context3(codec);
  if (!encoder) return "out of memory";
  encoder->width = encoding.width;
  encoder->height = encoding.height;
  encoder->pix_fmt = encoding.format;
  encoder->time_base = {1, encoding.fps};
  encoder->framerate = {encoding.fps, 1};
  // With gop 0 the codec keeps its own key-frame spacing and B-frame setting.
  if (encoding.gop > 0) {
    encoder->gop_size = encoding.gop;
    encoder->max_b_frames = 0;
  }
  encoder->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
  // With AV_CODEC_FLAG_QSCALE the encoder holds this fixed lambda; quality 3 gives 3 *
  // FF_QP2LAMBDA.
  encoder->global_quality = FF_QP2LAMBDA * encoding.quality;
  if (writer.format->oformat->flags & AVFMT_GLOBALHEADER) {
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (const int err = avcodec_open2(encoder, codec, nullptr); err < 0) {
    return std::string("cannot open the ") + codec->name + " encoder: " + av_error(err);
  }
  if (avcodec_parameters_from_context(writer.stream->codecpar, encoder) < 0) {
    return "out of memory";
  }
  writer.frame->format = encoder->pix_fmt;
  writer.frame->width = encoding.width;
  writer.frame->height = encoding.height;
  // Alignment 0 lets libavutil choose the buffer alignment for the pixel format.
  if (av_frame_get_buffer(writer.frame, 0) < 0) return "out of memory";
  return "";
}

std::string avi_begin(AviWriter& writer, const std::string& path) {
  if (const int err = avio_open(&writer.format->pb, path.c_str(), AVIO_FLAG_WRITE); err < 0) {
    return "cannot create file: " + av_error(err);
  }
  if (const int err = avformat_write_header(writer.format, nullptr); err < 0) {
    return "cannot write file: " + av_error(err);
  }
  return "";
}

std::string avi_write_packet(AviWriter& writer, AVPacket* packet) {
  packet->stream_index = writer.stream->index;
  if (const int err = av_interleaved_write_frame(writer.format, packet); err < 0) {
    return "cannot write file: " + av_error(err);
  }
  return "";
}

std::string avi_encode(AviWriter& writer, AVFrame* input) {
  if (const int err = avcodec_send_frame(writer.encoder, input); err < 0) {
    return "cannot encode a frame: " + av_error(err);
  }
  for (;;) {
    const int got = avcodec_receive_packet(writer.encoder, writer.packet);
    // EAGAIN means the encoder wants more input, and EOF follows a null flush; both end this call
    // without error.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return "";
    if (got < 0) return "cannot encode a frame: " + av_error(got);
    // The muxer may have changed the stream's time base when the header was written, so timestamps
    // are converted here.
    av_packet_rescale_ts(writer.packet, writer.encoder->time_base, writer.stream->time_base);
    if (std::string error = avi_write_packet(writer, writer.packet); !error.empty()) return error;
  }
}

std::string avi_finish(AviWriter& writer) {
  if (const int err = av_write_trailer(writer.format); err < 0) {
    return "cannot write file: " + av_error(err);
  }
  if (const int err = avio_closep(&writer.format->pb); err < 0) {
    return "cannot write file: " + av_error(err);
  }
  return "";
}
