// Lighting and drawing of the metaball surface: each triangle is projected, culled, dropped
// unless wholly inside the viewport, lit by three coloured directional lights (a diffuse term
// from its averaged corner normals and a specular term) and filled with a texture modulated by
// the lit colour. From NORMAL_STROKE_TIME each drawn triangle also gets a black stroke along
// its first corner's normal.
#pragma once

#include <cstdint>

#include "geometry/metaballs.h"

inline constexpr int METABALL_LIGHT_COUNT = 3;
inline constexpr float NORMAL_STROKE_TIME = 170.4f;

// Colour factors, then a unit direction.
struct MetaballLight {
  float red = 0, green = 0, blue = 0;
  float x = 0, y = 0, z = 0;
};

extern MetaballLight metaball_lights[METABALL_LIGHT_COUNT];
extern int32_t metaball_light_count;

// Channel scales for the textured filler, each 0..255.
struct FaceColour {
  int32_t red = 0, green = 0, blue = 0;
};

// Sets the three lights (directions made unit length) and the light count, and gives every
// ball the surface material: colour (138, 89, 38), shininess 16, specular 255.
void metaball_shading_init(MetaBall* balls);

// Lights a face with corner normals a, b, c and the ball's material: per light, the diffuse
// term is the mean of the normals' dot products with its direction (0 when negative, and then
// no specular); the sums are truncated light by light and limited to 255.
FaceColour metaball_face_colour(const MetaballLight* lights, int light_count, const MetaVertex& a,
                                const MetaVertex& b, const MetaVertex& c, const MetaBall& material);

// Projects, culls, clips, lights and draws one triangle of `surface` into `dest` (a viewport-
// sized buffer) with the 256x256 texture `tex`; t is the demo time.
void shade_metaball_face(uint32_t* dest, const MetaSurface& surface, const MetaTriangle& triangle,
                         const MetaBall* balls, float t, const uint32_t* tex);

// Draws every triangle of `surface`, from the last (farthest) to the first.
void shade_metaball_surface(uint32_t* dest, const MetaSurface& surface, const MetaBall* balls,
                            float t, const uint32_t* tex);
