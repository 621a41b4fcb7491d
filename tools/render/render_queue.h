// A small bounded queue of frames between the renderer and the encoder thread. Its slots are
// allocated once: the renderer fills the slot at the head while the encoder reads the one at
// the tail, so a frame is copied once and nothing is allocated per frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct FrameQueue {
  std::vector<std::vector<uint32_t>> slots;
  size_t head = 0;       // the slot the renderer fills next
  size_t tail = 0;       // the slot the encoder reads next
  size_t filled = 0;     // slots handed over and not yet released by the encoder
  bool closed = false;   // the renderer has no more frames
  bool stopped = false;  // the encoder takes no more frames
  std::mutex mutex;
  std::condition_variable changed;
};

// `count` slots of `pixels` pixels each.
void queue_init(FrameQueue& queue, size_t count, size_t pixels);

// Renderer side: waits for a free slot and returns it, or null once the encoder has stopped.
uint32_t* queue_free_slot(FrameQueue& queue);
// Hands the slot returned by queue_free_slot to the encoder.
void queue_push(FrameQueue& queue);
// No more frames will come.
void queue_close(FrameQueue& queue);

// Encoder side: waits for the next frame and returns it, or null once the queue is closed and
// empty. The frame stays valid until queue_release.
const uint32_t* queue_next_frame(FrameQueue& queue);
void queue_release(FrameQueue& queue);
// The encoder gives up (an error): the renderer's next queue_free_slot returns null.
void queue_stop(FrameQueue& queue);
