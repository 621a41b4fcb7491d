// Textured triangle fillers. Destinations are addressed with the viewport width as row pitch;
// every fill is clipped to the destination, and pixels inside come out exactly as the
// unclipped scanline algorithm draws them (right column of each span excluded, no sub-pixel
// correction).
#pragma once

#include <cstdint>

#include "core/image.h"

// Affine, integer vertices (x, y, u, v in texels); texture coordinates wrap with the
// texture's power-of-two width and height. Texels are written unchanged.
void draw_triangle_tex_wrap(Image dest, int x0, int y0, int u0, int v0, int x1, int y1, int u1,
                            int v1, int x2, int y2, int u2, int v2, Image tex);

// As draw_triangle_tex_wrap without wrapping: coordinates must stay inside the texture (a
// span that would leave it is drawn with its texels held to the texture's edges).
void draw_triangle_tex(Image dest, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1,
                       int x2, int y2, int u2, int v2, Image tex);

// One corner of a depth-tested, shaded triangle: position, depth, texel and darkening, each
// 0..65535.
struct ShadedVertex {
  int x = 0;
  int y = 0;
  int z = 0;
  int u = 0;
  int v = 0;
  int shade = 0;
};

// Affine with a depth test against the zbuffer and darkening by the interpolated shade; texture
// coordinates wrap as in draw_triangle_tex_wrap. Rows stop at the last row of both the
// destination and the zbuffer.
void draw_triangle_tex_shaded_z(Image dest, Image tex, const ShadedVertex& a, const ShadedVertex& b,
                                const ShadedVertex& c);

// Perspective-correct on float vertices, dividing every 256 pixels; u and v wrap at 256
// texels, rows of tex_width texels; channels scaled by 0..256 (256 = unchanged, larger or
// negative scales are held to that range). tex must hold 255 rows plus 256 texels. A vertex
// with z = 0, with any non-finite value, or more than 65536 pixels from the origin draws
// nothing.
void draw_triangle_tex_persp(uint32_t* dest, float x0, float y0, float z0, float u0, float v0,
                             float x1, float y1, float z1, float u1, float v1, float x2, float y2,
                             float z2, float u2, float v2, const uint32_t* tex, int tex_width,
                             int red_scale, int green_scale, int blue_scale);
