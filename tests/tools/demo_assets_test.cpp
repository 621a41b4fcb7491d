// The asset kit as it is used: the built demo_assets writes a tree into a temporary folder,
// the manifest check accepts it, a second run writes the same bytes, and the meshes suit the
// scenes' cameras.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "driver/manifest.h"
#include "geometry/mesh_load.h"
#include "geometry/mesh_pipeline.h"
#include "image/gtex.h"
#include "image/gtex_png.h"
#include "platform/window_icon.h"
#include "raster/viewport.h"
#include "tests/tools/program_run.h"
#include "tools/assets/pictures/asset_icons.h"

namespace fs = std::filesystem;

namespace {

using program_run::slurp;
using KitRun = program_run::Run;

KitRun run_kit(const fs::path& scratch, const std::string& args) {
  return program_run::run(TOLVEK_DEMO_ASSETS, scratch, args);
}

// A scratch folder per test; the kit runs into it only when a test asks for the tree (ctest
// starts every test in its own process, and a run writes the clip and the music too).
class DemoAssets : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ =
        fs::temp_directory_path() / ("tolvek_kit_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // Writes the tree into scratch/data; a failed run fails the test.
  fs::path tree() {
    const KitRun run = run_kit(scratch_, data().string());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return data();
  }
  fs::path data() const { return scratch_ / "data"; }

  fs::path scratch_;
};

TEST_F(DemoAssets, WritesTheSameTreeOnEveryRunAndItPassesTheCheck) {
  const KitRun first = run_kit(scratch_, data().string());
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "");
  for (const char* group :
       {"meshes", "pictures", "text plates", "textures", "strips", "forest clip", "soundtrack"}) {
    EXPECT_NE(first.out.find(std::string("demo_assets: ") + group + "\n"), std::string::npos)
        << group;
  }
  const ManifestReport report = manifest_check_all(data().string());
  EXPECT_TRUE(report.errors.empty()) << report.errors.front();
  EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
  const KitRun check = run_kit(scratch_, "--check " + data().string());
  EXPECT_EQ(check.code, 0) << check.err;
  EXPECT_NE(check.out.find("files checked, 0 errors, 0 warnings"), std::string::npos);

  const fs::path again = scratch_ / "again";
  const KitRun second = run_kit(scratch_, again.string());
  ASSERT_EQ(second.code, 0) << second.err;
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data())) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), data());
    ASSERT_TRUE(fs::exists(again / rel)) << rel;
    EXPECT_TRUE(slurp(entry.path()) == slurp(again / rel)) << rel << " differs";
    ++files;
  }
  EXPECT_EQ(files, static_cast<int>(manifest_entries().size()));
}

// A damaged tree: the check names each wrong file and fails; the programs' gate stops.
TEST_F(DemoAssets, CheckRefusesADamagedTree) {
  const fs::path broken = tree();
  fs::copy_file(broken / "textures/b19.png", broken / "images/desk.png",
                fs::copy_options::overwrite_existing);
  fs::remove(broken / "text/greets/greets07.png");
  fs::copy_file(broken / "images/bg4.png", broken / "images/indian.png",
                fs::copy_options::overwrite_existing);

  const KitRun check = run_kit(scratch_, "--check " + broken.string());
  EXPECT_EQ(check.code, 1);
  EXPECT_NE(check.err.find("error: " + (broken / "images/desk.png").string() +
                           ": is 256x256, needs 512x288"),
            std::string::npos)
      << check.err;
  EXPECT_NE(
      check.err.find("error: " + (broken / "text/greets/greets07.png").string() + ": cannot open"),
      std::string::npos)
      << check.err;
  EXPECT_NE(check.err.find("warning: " + (broken / "images/indian.png").string() +
                           ": has no alpha channel"),
            std::string::npos)
      << check.err;
  EXPECT_NE(check.out.find("2 errors, 1 warnings"), std::string::npos) << check.out;

  EXPECT_EXIT(manifest_require(broken.string()), testing::ExitedWithCode(1),
              "images/indian.png: has no alpha channel.*\n.*images/desk.png: is 256x256, needs "
              "512x288 \\(and 1 more");
}

TEST_F(DemoAssets, RefusesBadArgumentsWithUsage) {
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--colour", "demo_assets: unknown option --colour"},
      {"--check", "demo_assets: --check needs one folder"},
      {"--icons", "demo_assets: --icons needs one folder"},
      {"one two", "demo_assets: too many arguments"},
      {"--check " + (scratch_ / "nowhere").string(), "nowhere: no such folder"},
  };
  for (const Case& c : cases) {
    const KitRun run = run_kit(scratch_, c.args);
    EXPECT_EQ(run.code, 1) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_FALSE(fs::exists(scratch_ / "one"));
}

// The icon theme's files hold the window's own icon, pixel for pixel, alpha included.
TEST_F(DemoAssets, IconsAreTheWindowIconAtEverySize) {
  const KitRun run = run_kit(scratch_, "--icons " + (scratch_ / "hicolor").string());
  ASSERT_EQ(run.code, 0) << run.err;
  for (const int size : ICON_SIZES) {
    const std::string side = std::to_string(size);
    const fs::path path = scratch_ / "hicolor" / (side + "x" + side) / "apps/tolvek.png";
    PngResult png = gtex_decode_png(path.c_str());
    ASSERT_EQ(png.error, "") << path;
    ASSERT_EQ(png.image.width, size);
    ASSERT_EQ(png.image.height, size);
    const std::vector<uint32_t> icon = window_icon(size);
    for (int i = 0; i < png.image.count; ++i) {
      ASSERT_EQ(png.image.pixels[i], icon[i]) << path << " pixel " << i;
    }
    gtex_free(png.image);
  }
}

// Loads one of the kit's meshes as the show does.
std::unique_ptr<Mesh> load(const fs::path& path) {
  auto mesh = std::make_unique<Mesh>();
  mesh->has_uv = 1;
  const std::string problem = mesh_load_asc_file(path.c_str(), *mesh);
  EXPECT_EQ(problem, "") << path;
  return mesh;
}

// Every face winds so that (b - a) x (c - a) points away from `inside(face centre)`, which
// is what the pipeline's back-face test draws from outside.
template <typename Inside>
int inward_faces(const Mesh& mesh, Inside inside) {
  int wrong = 0;
  for (int i = 0; i < mesh.face_count; ++i) {
    const MeshFace& f = mesh.faces[i];
    const MeshVertex& a = mesh.source[f.a];
    const MeshVertex& b = mesh.source[f.b];
    const MeshVertex& c = mesh.source[f.c];
    const Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3 e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const Vec3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    const Vec3 in = inside(centre);
    const float out = n.x * (centre.x - in.x) + n.y * (centre.y - in.y) + n.z * (centre.z - in.z);
    if (out <= 0.0f) ++wrong;
  }
  return wrong;
}

// Pixels a mesh covers when drawn in white with the scene's turn, depth, centre and scale.
int covered_pixels(Mesh& mesh, Vec3 rotation, float tz, int cx, int cy, float k) {
  set_viewport(FRAME_WIDTH, FRAME_HEIGHT);
  Image frame = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  Image white = gtex_create(256, 256, 0x00FFFFFF);
  mesh.rotation = rotation;
  mesh_transform(mesh, 0, 0, tz);
  mesh_depth_sort(mesh);
  mesh_project(mesh, cx, cy, k);
  mesh_draw_textured(frame, mesh, white);
  int covered = 0;
  for (int i = 0; i < frame.count; ++i) covered += frame.pixels[i] != 0;
  gtex_free(frame);
  gtex_free(white);
  return covered;
}

float bounding_radius(const Mesh& mesh) {
  float r = 0;
  for (int i = 0; i < mesh.vertex_count; ++i) {
    const MeshVertex& v = mesh.source[i];
    r = std::max(r, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
  }
  return r;
}

// Sphere: scale 0.4, eye at z 320, centre moving over z -40..0. Torus: scale 0.7, eye at
// about z 183, centre at z 40. In any turn neither reaches the eye, every face is wound
// outward, and each covers a good part of the frame.
TEST_F(DemoAssets, MeshesSuitTheirScenes) {
  const fs::path root = tree();
  auto sphere = load(root / "3d/sphere.asc");
  auto torus = load(root / "3d/donut2.asc");

  EXPECT_LT(bounding_radius(*sphere) + 0.0f, PROJECTION_DISTANCE / 0.4f - 60.0f);
  EXPECT_LT(bounding_radius(*torus) + 40.0f, PROJECTION_DISTANCE / 0.7f - 30.0f);

  EXPECT_EQ(inward_faces(*sphere, [](Vec3) { return Vec3{0, 0, 0}; }), 0);
  // The torus's ring lies in the x-z plane, halfway between its inner and outer radius; a
  // face's inside is the nearest point of the ring.
  float inner = 1e9f;
  float outer = 0.0f;
  for (int i = 0; i < torus->vertex_count; ++i) {
    const float d = std::hypot(torus->source[i].x, torus->source[i].z);
    inner = std::min(inner, d);
    outer = std::max(outer, d);
  }
  const float ring = (inner + outer) / 2;
  EXPECT_EQ(inward_faces(*torus,
                         [&](Vec3 c) {
                           const float d = std::hypot(c.x, c.z);
                           return Vec3{c.x * ring / d, 0, c.z * ring / d};
                         }),
            0);

  const int frame = FRAME_WIDTH * FRAME_HEIGHT;
  EXPECT_GT(covered_pixels(*sphere, Vec3{0.4f, 150.0f, 0}, -40.0f, 256, 144, 0.4f), frame / 8);
  EXPECT_LT(covered_pixels(*sphere, Vec3{0.4f, 150.0f, 0}, 0.0f, 256, 144, 0.4f), frame * 3 / 4);
  EXPECT_GT(covered_pixels(*torus, Vec3{37.0f, 74.0f, 37.0f}, 40.0f, 336, 144, 0.7f), frame / 10);
}

// Pictures the scenes key by colour: the sphere's texture must not contain the blue the
// sphere layer is cleared with (it would be a hole), and the second desk strip is either pure
// white paper (its hole) or ink with no channel at 255 (any full channel is a hole).
TEST_F(DemoAssets, KeyedPicturesHoldTheirKeyOnlyWhereTheyMeanAHole) {
  const fs::path root = tree();
  PngResult hull = gtex_decode_png((root / "textures/1.png").c_str());
  ASSERT_EQ(hull.error, "");
  EXPECT_EQ(std::count(hull.image.pixels, hull.image.pixels + hull.image.count, 0x000000FFu), 0);

  PngResult strip = gtex_decode_png((root / "spritebuffer/eraser2.png").c_str());
  ASSERT_EQ(strip.error, "");
  int ink = 0;
  int mixed = 0;
  for (int i = 0; i < strip.image.count; ++i) {
    const uint32_t p = strip.image.pixels[i] & 0x00FFFFFFu;
    if (p == 0x00FFFFFFu) continue;
    ++ink;
    if ((p & 0xFF) == 0xFF || (p >> 8 & 0xFF) == 0xFF || (p >> 16) == 0xFF) ++mixed;
  }
  EXPECT_GT(ink, strip.image.count / 50);
  EXPECT_EQ(mixed, 0);
  gtex_free(hull.image);
  gtex_free(strip.image);
}

}  // namespace
