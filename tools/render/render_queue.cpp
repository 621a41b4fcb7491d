/*
 * Ring of preallocated frame slots shared by two threads: the renderer waits in queue_free_slot,
 * fills the head slot, then queue_push advances head, while the encoder waits in queue_next_frame,
 * reads the tail slot, then queue_release advances tail. One mutex guards indices and flags; every
 * change wakes all waiters.
 */
#include "tools/render/render_queue.h"

void queue_init(FrameQueue& queue, size_t count, size_t pixels) {
  queue.slots.assign(count, std::vector<uint32_t>(pixels));
  queue.head = queue.tail = queue.filled = 0;
  queue.closed = queue.stopped = false;
}

uint32_t* queue_free_slot(FrameQueue& queue) {
  std::unique_lock lock(queue.mutex);
  // The head slot is returned without moving head, so queue_push must follow before the next call.
  queue.changed.wait(lock, [&] { return queue.stopped || queue.filled < queue.slots.size(); });
  return queue.stopped ? nullptr : queue.slots[queue.head].data();
}

void queue_push(FrameQueue& queue) {
  {
    std::lock_guard lock(queue.mutex);
    queue.head = (queue.head + 1) % queue.slots.size();
    ++queue.filled;
  }
  queue.changed.notify_all();
}

void queue_close(FrameQueue& queue) {
  {
    std::lock_guard lock(queue.mutex);
    queue.closed = true;
  }
  queue.changed.notify_all();
}

const uint32_t* queue_next_frame(FrameQueue& queue) {
  std::unique_lock lock(queue.mutex);
  queue.changed.wait(lock, [&] { return queue.closed || queue.filled > 0; });
  // After close, frames still filled are handed out first; null comes only once filled reaches 0.
  return queue.filled > 0 ? queue.slots[queue.tail].data() : nullptr;
}

void queue_release(FrameQueue& queue) {
  {
    std::lock_guard lock(queue.mutex);
    queue.tail = (queue.tail + 1) % queue.slots.size();
    --queue.filled;
  }
  queue.changed.notify_all();
}

void queue_stop(FrameQueue& queue) {
  {
    std::lock_guard lock(queue.mutex);
    queue.stopped = true;
  }
  queue.changed.notify_all();
}
