// The two meshes as 3D Studio ASCII scenes with texture coordinates: a sphere for the
// light-ball scene and a torus for the moon scene.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/assets/pictures/asset_kit.h"

namespace {

struct Vertex {
  float x, y, z, u, v;
};

struct Face {
  int a, b, c;
};

// A (columns + 1) x (rows + 1) vertex grid over a closed surface, with its seam vertices
// doubled so that texture coordinates run on past 1 instead of jumping back.
struct Surface {
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
};

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Adds the triangle wound so that (b - a) x (c - a) points along `out`: the pipeline draws
// the faces whose cross product faces the viewer. Triangles collapsed at a pole are dropped.
void add_face(Surface& s, int a, int b, int c, const float out[3]) {
  const Vertex& p = s.vertices[a];
  const Vertex& q = s.vertices[b];
  const Vertex& r = s.vertices[c];
  const float e1[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
  const float e2[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
  const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
  const float area = std::sqrt(dot3(n, n));
  if (area < 1e-3f) return;
  if (dot3(n, out) >= 0.0f) {
    s.faces.push_back({a, b, c});
  } else {
    s.faces.push_back({a, c, b});
  }
}

// Builds the grid from `point(i, j, xyz, outward)`, i around, j across (fractional i, j give
// points inside a cell).
template <typename Point>
Surface make_surface(int columns, int rows, float u_repeat, float v_repeat, Point point) {
  Surface s;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= columns; ++i) {
      float p[3], n[3];
      point(static_cast<float>(i), static_cast<float>(j), p, n);
      s.vertices.push_back({p[0], p[1], p[2], u_repeat * static_cast<float>(i) / columns,
                            v_repeat * static_cast<float>(j) / rows});
    }
  }
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const int a = j * (columns + 1) + i;
      const int b = a + 1;
      const int c = a + columns + 1;
      const int d = c + 1;
      // The outward direction at the middle of the cell orients both of its triangles.
      float p[3], out[3];
      point(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f, p, out);
      add_face(s, a, b, d, out);
      add_face(s, a, d, c, out);
    }
  }
  return s;
}

std::string write_asc(const std::string& path, const char* name, const Surface& s) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return path + ": cannot create";
  std::fprintf(file, "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\n\n");
  std::fprintf(file, "Named object: %s\nTri-mesh, Vertices: %zu     Faces: %zu\n", name,
               s.vertices.size(), s.faces.size());
  std::fprintf(file, "Mapped\nVertex list:\n");
  for (size_t i = 0; i < s.vertices.size(); ++i) {
    const Vertex& v = s.vertices[i];
    std::fprintf(file, "Vertex %zu:  X:%.4f     Y:%.4f     Z:%.4f     U:%.4f     V:%.4f\n", i,
                 static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z),
                 static_cast<double>(v.u), static_cast<double>(v.v));
  }
  std::fprintf(file, "Face list:\n");
  for (size_t i = 0; i < s.faces.size(); ++i) {
    const Face& f = s.faces[i];
    std::fprintf(file, "Face %zu:    A:%d B:%d C:%d AB:1 BC:1 CA:0\nSmoothing:  1\n", i, f.a, f.b,
                 f.c);
  }
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) return path + ": cannot write";
  return "";
}

constexpr float PI = 3.14159265f;

}  // namespace

// Sizes for the scenes' cameras: the sphere (radius 200, drawn at scale 0.4 with the eye at
// z 320 while it moves between z -40 and 0) is about 200 rows across, with its front 120
// units short of the eye; the torus (rings of 64 and 26, scale 0.7, eye at z 183, centre at
// z 40) turns freely with its nearest point 53 units short of the eye.
std::string write_meshes(const std::string& root) {
  std::error_code error;
  std::filesystem::create_directories(root + "/3d", error);
  if (error) return root + "/3d: cannot create: " + error.message();

  constexpr float SPHERE_RADIUS = 200.0f;
  const Surface sphere =
      make_surface(32, 24, 2.0f, 1.0f, [&](float i, float j, float p[3], float n[3]) {
        const float phi = 2.0f * PI * i / 32.0f;
        const float theta = PI * j / 24.0f;
        n[0] = std::sin(theta) * std::cos(phi);
        n[1] = -std::cos(theta);
        n[2] = std::sin(theta) * std::sin(phi);
        for (int k = 0; k < 3; ++k) p[k] = SPHERE_RADIUS * n[k];
      });

  constexpr float RING = 64.0f;
  constexpr float TUBE = 26.0f;
  const Surface torus =
      make_surface(48, 20, 3.0f, 1.0f, [&](float i, float j, float p[3], float n[3]) {
        const float phi = 2.0f * PI * i / 48.0f;
        const float theta = 2.0f * PI * j / 20.0f;
        n[0] = std::cos(theta) * std::cos(phi);
        n[1] = std::sin(theta);
        n[2] = std::cos(theta) * std::sin(phi);
        p[0] = (RING + TUBE * std::cos(theta)) * std::cos(phi);
        p[1] = TUBE * std::sin(theta);
        p[2] = (RING + TUBE * std::cos(theta)) * std::sin(phi);
      });

  std::string problem = write_asc(root + "/3d/sphere.asc", "sphere", sphere);
  if (problem.empty()) problem = write_asc(root + "/3d/donut2.asc", "donut", torus);
  return problem;
}
