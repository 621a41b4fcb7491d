/*
 * Lights and draws the metaball surface into a viewport-sized buffer. metaball_shading_init must
 * run first: it fills metaball_lights, makes their directions unit length and sets every ball's
 * material, which shade_metaball_face reads through metaball_face_colour. shade_metaball_surface
 * walks the triangles from last to first, and each face is projected about the viewport centre,
 * culled, coloured and handed to the perspective textured filler.
 */
#include "effects/metaball_shading.h"

#include <algorithm>
#include <cmath>

#include "core/mathlib.h"
#include "raster/line.h"
#include "raster/triangle.h"
#include "raster/viewport.h"

MetaballLight metaball_lights[METABALL_LIGHT_COUNT];
int32_t metaball_light_count = 0;

namespace {

constexpr float EYE_DISTANCE = 1.30001f;  // added to z before the perspective divide
constexpr float DEPTH_OFFSET = 2.0f;      // keeps the filler's z positive
constexpr float TEXTURE_SCALE = 255.0f;   // sphere-map 0..1 to texels
constexpr float MEAN_FACTOR = 0.33333334f;
constexpr float STROKE_LENGTH = 40.0f;
constexpr int TEXTURE_WIDTH = 256;

struct ScreenCorner {
  float x, y, z, u, v;
};

// Screen x and y divide by z + EYE_DISTANCE, while the filler's z is z + DEPTH_OFFSET; with cx
// 128, a vertex (1.3, 0, 0) maps to x = 128 * 1.3 / 1.30001 + 128, about 256.
ScreenCorner project(const MetaVertex& v, float cx, float cy) {
  const float d = v.z + EYE_DISTANCE;
  return ScreenCorner{cx * v.x / d + cx, cy * v.y / d + cy, v.z + DEPTH_OFFSET,
                      v.tu * TEXTURE_SCALE, v.tv * TEXTURE_SCALE};
}

// Strictly inside the viewport; touching the border counts as outside.
bool inside(const ScreenCorner& c, float width, float height) {
  return c.x > 0.0f && c.x < width && c.y > 0.0f && c.y < height;
}

float dot(const MetaVertex& n, const MetaballLight& light) {
  return n.nx * light.x + n.ny * light.y + n.nz * light.z;
}

}  // namespace

void metaball_shading_init(MetaBall* balls) {
  // These directions are not unit length yet; the loop below divides only x, y and z by the
  // length, leaving the three colour factors as set.
  metaball_lights[0] = MetaballLight{0.2f, 0.1f, 1.0f, 0.0f, 0.0f, -1.0f};
  metaball_lights[1] = MetaballLight{0.7f, 0.6f, 0.0f, 0.1f, 0.0f, -1.0f};
  metaball_lights[2] = MetaballLight{0.0f, 0.2f, 0.3f, 0.0f, -1.0f, -2.0f};
  metaball_light_count = METABALL_LIGHT_COUNT;
  for (int b = 0; b < METABALL_COUNT; ++b) {
    balls[b].red = 138;
    balls[b].green = 89;
    balls[b].blue = 38;
    balls[b].shininess = 16;
    balls[b].specular = 255;
  }
  // Each direction set above has non-zero length; for example (0, -1, -2) has length √5 ≈ 2.236
  // and becomes about (0, -0.447, -0.894).
  for (MetaballLight& light : metaball_lights) {
    const float length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    light.x /= length;
    light.y /= length;
    light.z /= length;
  }
}

FaceColour metaball_face_colour(const MetaballLight* lights, int light_count, const MetaVertex& a,
                                const MetaVertex& b, const MetaVertex& c,
                                const MetaBall& material) {
  int32_t red = 0, green = 0, blue = 0;
  for (int l = 0; l < light_count; ++l) {
    const MetaballLight& light = lights[l];
    // MEAN_FACTOR is 1/3 in float, so this is the mean of the three corner dot products.
    float diffuse = (dot(a, light) + dot(b, light) + dot(c, light)) * MEAN_FACTOR;
    float specular = 0.0f;
    // Only a face turned toward the light is lit; one turned away (or without normals that
    // give a number) adds nothing.
    if (!(diffuse >= 0.0f)) {
      diffuse = 0.0f;
    } else {
      specular = static_cast<float>(math_pow(diffuse, material.shininess) * material.specular);
    }
    // Each sum is truncated before the next light adds to it.
    red = static_cast<int32_t>((diffuse * material.red + specular) * light.red + red);
    green = static_cast<int32_t>((diffuse * material.green + specular) * light.green + green);
    blue = static_cast<int32_t>((diffuse * material.blue + specular) * light.blue + blue);
  }
  return FaceColour{std::min(red, 255), std::min(green, 255), std::min(blue, 255)};
}

void shade_metaball_face(uint32_t* dest, const MetaSurface& surface, const MetaTriangle& triangle,
                         const MetaBall* balls, float t, const uint32_t* tex) {
  const float cx = static_cast<float>(viewport.half_width);
  const float cy = static_cast<float>(viewport.half_height);
  const MetaVertex& n0 = surface.vertices[triangle.v[0]];
  const MetaVertex& n1 = surface.vertices[triangle.v[1]];
  const MetaVertex& n2 = surface.vertices[triangle.v[2]];
  const ScreenCorner s0 = project(n0, cx, cy);
  const ScreenCorner s1 = project(n1, cx, cy);
  const ScreenCorner s2 = project(n2, cx, cy);

  // Only faces whose corners run anticlockwise on the screen are drawn.
  const float ax = s1.x - s0.x, ay = s1.y - s0.y;
  const float bx = s2.x - s0.x, by = s2.y - s0.y;
  // The sign of the 2D cross product picks the winding; a NaN from a corner at d = 0 also fails
  // the test, so such a face returns here.
  if (!(by * ax - bx * ay < 0.0f)) return;

  // Faces touching or crossing the border are dropped whole.
  const float width = static_cast<float>(viewport.width);
  const float height = static_cast<float>(viewport.height);
  if (!inside(s0, width, height) || !inside(s1, width, height) || !inside(s2, width, height)) {
    return;
  }

  const FaceColour colour = metaball_face_colour(metaball_lights, metaball_light_count, n0, n1, n2,
                                                 balls[triangle.material]);
  // From 170.4 s the stroke runs from 40 pixels along the first corner's normal back to that
  // corner in colour 0, and it is drawn before the fill, which can cover the part inside the face.
  if (t >= NORMAL_STROKE_TIME) {
    draw_line_clipped(dest, static_cast<int>(s0.x + STROKE_LENGTH * n0.nx),
                      static_cast<int>(s0.y + STROKE_LENGTH * n0.ny), static_cast<int>(s0.x),
                      static_cast<int>(s0.y), 0);
  }
  draw_triangle_tex_persp(dest, s0.x, s0.y, s0.z, s0.u, s0.v, s1.x, s1.y, s1.z, s1.u, s1.v, s2.x,
                          s2.y, s2.z, s2.u, s2.v, tex, TEXTURE_WIDTH, colour.red, colour.green,
                          colour.blue);
}

void shade_metaball_surface(uint32_t* dest, const MetaSurface& surface, const MetaBall* balls,
                            float t, const uint32_t* tex) {
  // Walks from the last index down to 0, so a face with a lower index is drawn later than those
  // with higher ones.
  for (int index = surface.triangle_count - 1; index >= 0; --index) {
    shade_metaball_face(dest, surface, surface.triangles[index], balls, t, tex);
  }
}
