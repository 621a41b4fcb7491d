/*
 * Defines the one instance of each shared image, grid, mesh, simulation and frame-to-frame memory
 * that show_data.h declares for the scenes.
 */
#include "script/show_data.h"

// Indexed by the PIC_ constants the scenes use.
Image pictures[PICTURE_COUNT];

Image back_image;
Image black_image;
Image white_image;
Image layers[LAYER_COUNT];
Image square_images[SQUARE_IMAGE_COUNT];
Image flash_images[FLASH_IMAGE_COUNT];
Image video_image;

Grid grids[GRID_COUNT];
Mesh sphere_mesh;
Mesh donut_mesh;
MetaBall metaballs[METABALL_COUNT];
LineSet line_sets[LINE_SET_COUNT];

MeshVertex tunnel_origin;
MeshVertex tunnel_angles;
float strand_phase = 0;
VideoClock video_clock;
