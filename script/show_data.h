// Everything the scenes draw with and remember: made once by the start-up sequence and kept
// until the process ends. The scenes compose into back_image; the working images, grids,
// meshes and simulations are theirs to use as the timeline orders.
#pragma once

#include "geometry/mesh.h"
#include "geometry/metaballs.h"
#include "image/grid.h"
#include "image/gtex.h"
#include "image/lineset.h"
#include "image/video.h"
#include "script/show_pictures.h"

inline constexpr int LAYER_COUNT = 5;
inline constexpr int SQUARE_IMAGE_COUNT = 4;
inline constexpr int FLASH_IMAGE_COUNT = 11;
inline constexpr int GRID_COUNT = 4;
// line_sets[0] is the desk scene's current drawing, [1..6] the six stored drawings.
inline constexpr int LINE_SET_COUNT = 1 + LINE_DRAWING_COUNT;
inline constexpr int LINE_SET_SEGMENTS = 64;
// The grain strip is scrolled to a random row below this one.
inline constexpr int GRAIN_ROWS = 736;

// The composed 512x288 frame. Nothing clears it between frames: a scene that does not repaint
// it shows what the previous frame left.
extern Image back_image;

extern Image black_image;  // never written after creation: the black source of every fade
extern Image white_image;
// Scratch surfaces; layers[1] and layers[3] also carry trails and kept frames between frames.
extern Image layers[LAYER_COUNT];
extern Image square_images[SQUARE_IMAGE_COUNT];
// [0] white, [1] black, [2..8] the pictures text/beforetunnel/text03..09, [9] and [10] black.
extern Image flash_images[FLASH_IMAGE_COUNT];
// The clip's frame picture (black when the clip could not be opened).
extern Image video_image;

extern Grid grids[GRID_COUNT];
// The meshes keep their own matrices (object_matrix) and rotation angles.
extern Mesh sphere_mesh;
extern Mesh donut_mesh;
extern MetaBall metaballs[METABALL_COUNT];
extern LineSet line_sets[LINE_SET_COUNT];

// Frame-to-frame memories of the scenes.
extern MeshVertex tunnel_origin;  // x, y, z of the viewer in the tube
extern MeshVertex tunnel_angles;  // x, y, z turns in degrees
extern float strand_phase;        // turn of the strand roots; never reset
extern VideoClock video_clock;
