/*
 * Builds every global object the show draws with before the first frame and frees the images at
 * the end. build_show_data runs manifest_require first, so the later loads read files already
 * checked, then fills the meshes, grids, working images, pictures and line sets;
 * release_show_images frees the images these helpers create, plus video_image.
 */
#include "driver/startup.h"

#include "driver/manifest.h"
#include "effects/metaball_shading.h"
#include "effects/strands.h"
#include "geometry/mesh_load.h"
#include "image/gtex_filter.h"
#include "image/gtex_png.h"
#include "raster/line.h"
#include "raster/viewport.h"
#include "script/show_data.h"

Image screen_image;

namespace {

// flash_images that are made here rather than loaded: white, then black ones.
constexpr int OWN_FLASH_IMAGES[] = {0, 1, 9, 10};
constexpr int FIRST_TUNNEL_FLASH = 2;

void load_meshes(const std::string& root) {
  sphere_mesh.has_uv = 1;
  donut_mesh.has_uv = 1;
  load_asc_mesh((root + "/3d/sphere.asc").c_str(), sphere_mesh);
  load_asc_mesh((root + "/3d/donut2.asc").c_str(), donut_mesh);
}

void create_working_images() {
  screen_image = gtex_create(FRAME_WIDTH, SCREEN_HEIGHT, 0);
  back_image = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  black_image = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  white_image = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0x00FFFFFF);
  for (Image& layer : layers) layer = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  for (Image& square : square_images) square = gtex_create(256, 256, 0);
}

// Every picture of the manifest in its order, so that the Picture indices address them (the
// manifest holds the two in step at build time); the text plates before the tunnel double as
// flash images 2..8.
void load_pictures(const std::string& root) {
  int count = 0;
  for (const ManifestEntry& entry : manifest_entries()) {
    if (entry.kind != AssetKind::Picture) continue;
    // count advances only on Picture entries, in manifest order, so the n-th Picture entry becomes
    // pictures[n] and the meshes, clip and music take no index.
    pictures[count++] = gtex_load_png(manifest_path(root, entry).c_str());
  }
  for (const int i : OWN_FLASH_IMAGES) {
    flash_images[i] = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, i == 0 ? 0x00FFFFFF : 0);
  }
  for (int k = 0; k < TUNNEL_TEXT_COUNT; ++k) {
    // These entries come from pictures, which is why release_show_images frees only
    // OWN_FLASH_IMAGES from flash_images and the plates through pictures.
    flash_images[FIRST_TUNNEL_FLASH + k] = pictures[PIC_TUNNEL_TEXTS + k];
  }
}

void make_line_sets() {
  for (LineSet& set : line_sets) set = lineset_create(LINE_SET_SEGMENTS);
  // Set 0 is random and sets 1 to LINE_DRAWING_COUNT hold the drawings in order, so line_sets
  // needs LINE_DRAWING_COUNT + 1 entries.
  lineset_random(line_sets[0]);
  for (int d = 0; d < LINE_DRAWING_COUNT; ++d) lineset_load(line_sets[1 + d], line_drawings[d]);
}

}  // namespace

void build_show_data(const std::string& root, uint32_t seed) {
  // First, so a failing tree ends the process before any table or image exists and nothing is left
  // to free.
  manifest_require(root);
  strands_setup(seed);
  set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
  set_clip_rect(0, FRAME_WIDTH - 1, FRAME_HEIGHT - 1, 0);
  metaballs_init_grid(42);
  metaballs_set_balls(metaballs);
  metaballs_init_balls();
  metaball_shading_init(metaballs);
  gtex_init();
  lens_table_init();
  load_meshes(root);
  for (Grid& grid : grids) grid = grid_create(FRAME_WIDTH, FRAME_HEIGHT);
  create_working_images();
  load_pictures(root);
  make_line_sets();
}

void release_show_images() {
  for (Image* image : {&screen_image, &back_image, &black_image, &white_image, &video_image}) {
    gtex_free(*image);
  }
  for (Image& layer : layers) gtex_free(layer);
  for (Image& square : square_images) gtex_free(square);
  for (const int i : OWN_FLASH_IMAGES) gtex_free(flash_images[i]);
  for (Image& picture : pictures) gtex_free(picture);
}
