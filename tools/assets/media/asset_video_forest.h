// The forest clip's pictures: a painted forest at dawn, drawn frame by frame in RGB.
#pragma once

#include <cstdint>
#include <vector>

// The scene uses the clip's top-left 256 x 144 pixels doubled to the 512 x 288 work area, so the
// clip is exactly that size. 420 frames at 25 fps (16.8 s) outlast the 16 s block it plays in.
inline constexpr int FOREST_WIDTH = 256;
inline constexpr int FOREST_HEIGHT = 144;
inline constexpr int FOREST_FPS = 25;
inline constexpr int FOREST_FRAMES = 420;

struct ForestTree {
  float x;       // position along its layer's loop, pixels
  float base;    // row of the foot
  float height;  // conifers: crown height; broadleaf trees: unused (they rise out of frame)
  float width;   // half-width at the foot
  float phase;   // sway phase
};

// A clump of leaves (a few overlapping discs) hung from a broadleaf tree's top.
struct ForestClump {
  int tree;
  float dx, dy;  // from the tree's top centre
  float radius;
};

// Motes in the light, sparkles where the sun shows through the leaves, pools of sun on the
// ground; also the twigs and ferns near the camera (size is then their length).
struct ForestSpeck {
  float x, y, size, phase;
};

// A leaf on twig `twig`, `along` its length (0..1), on the left or right side.
struct ForestLeaf {
  int twig;
  float along, size, tilt;
  bool left;
};

// Everything that is placed once: the trees of each parallax layer and the specks of light.
struct ForestScene {
  std::vector<ForestTree> far_pines, near_pines, trunks, big_trunks;
  std::vector<ForestClump> clumps, big_clumps;
  std::vector<ForestSpeck> motes, sparkles, pools, twigs, ferns;
  std::vector<ForestLeaf> leaves;
  std::vector<float> moss;  // FOREST_MOSS x FOREST_MOSS tileable brightness noise of the floor
};

inline constexpr int FOREST_MOSS = 64;

// Places the scene with the show's generator from a fixed seed: the same scene on every run.
ForestScene forest_scene();

// Paints frame `index` as packed RGB24 rows, top row first (FOREST_WIDTH * FOREST_HEIGHT * 3).
void forest_frame(const ForestScene& scene, int index, std::vector<uint8_t>& rgb);
