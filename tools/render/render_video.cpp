#include "tools/render/render_video.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include "driver/hand_on.h"
#include "tools/render/render_progress.h"
#include "tools/render/render_queue.h"

namespace {

// Enough for the encoder to ride out a slow frame of the renderer and the other way round.
constexpr size_t QUEUE_SLOTS = 4;

std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler writes the flag");

extern "C" void request_stop(int) { stop_requested = true; }

// SIGINT and SIGTERM set the stop flag for the length of a capture; a second one ends the
// process at once (the handler resets itself).
struct StopSignals {
  struct sigaction saved_int {};
  struct sigaction saved_term {};
};

StopSignals catch_stop_signals() {
  stop_requested = false;
  StopSignals saved;
  struct sigaction action {};
  action.sa_handler = request_stop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &saved.saved_int);
  sigaction(SIGTERM, &action, &saved.saved_term);
  return saved;
}

void release_stop_signals(const StopSignals& saved) {
  sigaction(SIGINT, &saved.saved_int, nullptr);
  sigaction(SIGTERM, &saved.saved_term, nullptr);
}

// Encodes what the queue hands over until it closes or an error stops the encoder.
void encode_frames(FrameQueue& queue, VideoEncoder& encoder, std::string& error) {
  while (const uint32_t* frame = queue_next_frame(queue)) {
    error = encoder_write(encoder, frame);
    queue_release(queue);
    if (!error.empty()) {
      queue_stop(queue);
      return;
    }
  }
}

// The encoder thread, started with the stop signals blocked so that they reach the renderer.
std::thread start_encoder(FrameQueue& queue, VideoEncoder& encoder, std::string& error) {
  sigset_t signals, previous;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, &previous);
  std::thread thread(encode_frames, std::ref(queue), std::ref(encoder), std::ref(error));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

// Renders the wanted frames into the queue; returns how many it handed over.
int render_frames(const FrameRange& range, FrameQueue& queue, Progress& progress, int played) {
  const int count = range_frame_count(range);
  int j = 0;
  for (; j < count && !stop_requested; ++j) {
    render_frame(range_time(range, j));
    uint32_t* slot = queue_free_slot(queue);
    if (!slot) break;
    const Image shown = shown_picture();
    std::memcpy(slot, shown.pixels, static_cast<size_t>(shown.count) * sizeof *shown.pixels);
    queue_push(queue);
    progress_update(progress, played + j + 1);
  }
  return j;
}

// The encoder's part of a capture: the frames through the queue, then the file finished,
// or removed when nothing reached it or something failed.
CaptureResult encode_range(const FrameRange& range, const VideoSettings& settings,
                           Progress& progress, int played) {
  CaptureResult result;
  VideoEncoder* encoder = nullptr;
  result.error = encoder_open(encoder, settings);
  if (!result.error.empty()) {
    progress_end(progress, played);
    return result;
  }
  FrameQueue queue;
  queue_init(queue, QUEUE_SLOTS, static_cast<size_t>(settings.width) * settings.height);
  std::thread worker = start_encoder(queue, *encoder, result.error);
  const int rendered = render_frames(range, queue, progress, played);
  queue_close(queue);
  worker.join();
  progress_end(progress, played + rendered);
  result.interrupted = stop_requested;
  result.frames = encoder_frames(*encoder);
  if (result.error.empty() && result.frames > 0) result.error = encoder_finish(*encoder);
  if (!result.error.empty()) result.frames = 0;
  encoder_close(encoder);
  return result;
}

}  // namespace

CaptureResult capture_video(const FrameRange& range, const VideoSettings& settings) {
  const StopSignals saved = catch_stop_signals();
  const int history = history_frame_count(range);
  Progress progress = progress_start(history + range_frame_count(range));
  int played = 0;
  for (; played < history && !stop_requested; ++played) {
    render_frame(played / double(range.fps));
    progress_update(progress, played + 1);
  }
  CaptureResult result;
  if (stop_requested) {
    progress_end(progress, played);
    result.interrupted = true;
  } else {
    result = encode_range(range, settings, progress, played);
  }
  release_stop_signals(saved);
  return result;
}
