// The frame geometry the 3D fillers, lines and projections address, and the depth buffer.
#pragma once

#include <cstdint>

struct FrameGeometry {
  int32_t width = 0;  // also the row pitch of every buffer the fillers and lines write
  int32_t height = 0;
  int32_t half_width = 0;
  int32_t half_height = 0;
  int32_t pixel_count = 0;
};

// One depth per viewport pixel, addressed y * width + x; a larger depth is nearer.
struct ZBuffer {
  int32_t* cells = nullptr;
};

inline constexpr int32_t ZBUFFER_EMPTY = -3333;

extern FrameGeometry viewport;
extern ZBuffer zbuffer;

// Stores the frame geometry and allocates the depth buffer, every cell ZBUFFER_EMPTY.
// Called once at start-up (512, 288). Returns 0.
int set_viewport(int width, int height);
