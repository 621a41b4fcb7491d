// The display library: the narrow set of operations both display layers present through.
//
// One display object per process, with a few surfaces named by small ids: a flipping chain
// (primary plus back buffers), a plain primary surface, off-screen surfaces. Every operation
// returns DISPLAY_OK or a negative result on failure. Three backends offer these operations:
// the SDL one (a renderer on the window with a streaming texture in the screen's own pixel
// format), the memory one (buffers in memory, configured and inspected by tests and tools) and,
// in the browser build, the web one (the page's canvas).
#pragma once

#include <cstdint>

inline constexpr int DISPLAY_OK = 0;
inline constexpr int DISPLAY_FAILED = -1;

// Cooperative levels.
inline constexpr uint32_t COOP_NORMAL = 0x8;                 // a window on the desktop
inline constexpr uint32_t COOP_EXCLUSIVE_FULLSCREEN = 0x11;  // the whole screen, modes may change

// Which fields of a SurfaceDesc are set.
inline constexpr uint32_t SURFACE_DESC_CAPS = 0x1;
inline constexpr uint32_t SURFACE_DESC_HEIGHT = 0x2;
inline constexpr uint32_t SURFACE_DESC_WIDTH = 0x4;
inline constexpr uint32_t SURFACE_DESC_BACK_BUFFER_COUNT = 0x20;

// Surface capabilities.
inline constexpr uint32_t SURFACE_BACK_BUFFER = 0x4;
inline constexpr uint32_t SURFACE_COMPLEX = 0x8;
inline constexpr uint32_t SURFACE_FLIP = 0x10;
inline constexpr uint32_t SURFACE_OFFSCREEN = 0x40;
inline constexpr uint32_t SURFACE_PRIMARY = 0x200;
inline constexpr uint32_t SURFACE_VIDEO_MEMORY = 0x4000;

// The pixel-format flag of direct-colour (non-palettised) formats.
inline constexpr uint32_t PIXEL_FORMAT_RGB = 0x40;

// A surface id; 0 names no surface.
using SurfaceId = int;

// What create_surface is asked for: a flipping chain (primary | flip | complex with a back
// buffer count), a primary surface alone, or an off-screen surface of a given size.
struct SurfaceDesc {
  uint32_t flags = 0;
  uint32_t caps = 0;
  int back_buffer_count = 0;
  int width = 0;
  int height = 0;
};

// A surface's pixel format: flags (PIXEL_FORMAT_RGB), bits per pixel as stored, channel masks.
struct PixelFormat {
  uint32_t flags = 0;
  int bits = 0;
  uint32_t red_mask = 0;
  uint32_t green_mask = 0;
  uint32_t blue_mask = 0;
};

// A locked surface: the first byte of its first row and the bytes from one row to the next.
struct LockedSurface {
  uint8_t* pixels = nullptr;
  int pitch = 0;
};

// A rectangle, right and bottom exclusive.
struct DisplayRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The operations of one backend. The window they present into is the window system's one.
struct DisplayLibrary {
  const char* name;
  // Creates the display object on the default display.
  int (*create)();
  // Exclusive full-screen use, or normal use on the desktop.
  int (*set_cooperative_level)(uint32_t flags);
  // Switches the screen to width x height at `bits` per pixel, or fails.
  int (*set_display_mode)(int width, int height, int bits);
  // Brings the desktop's own mode back.
  int (*restore_display_mode)();
  int (*create_surface)(const SurfaceDesc& desc, SurfaceId* surface);
  // The back buffer of a flipping chain (caps SURFACE_BACK_BUFFER).
  int (*get_attached_surface)(SurfaceId surface, uint32_t caps, SurfaceId* attached);
  int (*get_pixel_format)(SurfaceId surface, PixelFormat* format);
  // The whole surface; the address and pitch stay valid until unlock.
  int (*lock)(SurfaceId surface, LockedSurface* locked);
  int (*unlock)(SurfaceId surface, uint8_t* pixels);
  // Shows the back buffer just written (at the next vertical refresh where the screen has one),
  // as large as the screen takes it with its shape kept.
  int (*flip)(SurfaceId primary);
  // Makes a lost surface usable again.
  int (*restore)(SurfaceId surface);
  // Copies src_rect of `source` stretched to dst_rect (client coordinates of the window) of
  // `primary`, kept inside the window by its clipper; the rest of the window turns black.
  int (*blit)(SurfaceId primary, DisplayRect dst_rect, SurfaceId source, DisplayRect src_rect);
  // Creates a clipper bound to the window and attaches it to `primary`.
  int (*set_window_clipper)(SurfaceId primary);
  // Frees a surface; a flipping chain's primary takes its back buffers with it.
  void (*release_surface)(SurfaceId surface);
  // Frees the display object.
  void (*release)();
};

extern const DisplayLibrary display_library_sdl;
extern const DisplayLibrary display_library_memory;
extern const DisplayLibrary display_library_web;

// Why the display could not be opened, for a line after "Error initializing display!"; empty
// when no backend gave a reason. Backends record the reason of their latest failed operation.
const char* display_failure();
void display_failure_set(const char* reason);

// The library the display layers load: the SDL one (the web one in the browser build) unless
// another was installed.
const DisplayLibrary& display_library_load();

// Makes display_library_load hand out `library` (tests and offline tools use the memory one).
void display_library_install(const DisplayLibrary& library);
