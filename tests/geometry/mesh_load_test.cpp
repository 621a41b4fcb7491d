/*
 * Tests the text mesh loader through three entry points: mesh_parse_asc fills a caller-allocated
 * Mesh from a string, mesh_load_asc_file reads a file and parses it, and load_asc_mesh exits the
 * process when loading fails. The first two return an empty string on success; otherwise they
 * return a reason, usually led by the line number where parsing stopped, so the tests compare
 * exact text. The has_uv and has_camera flags must be set on the Mesh before parsing, because they
 * decide whether U/V fields and a camera section are read and required.
 */
#include "geometry/mesh_load.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A small well-formed input with one object header, one counts line, three vertex lines carrying U
// and V, and one face; other tests append to it or slice it.
const char* const kTriangle =
    "Named object: Tri01\n"
    "Tri-mesh, Vertices: 3 Faces: 1\n"
    "Vertex list:\n"
    "Vertex 0: X:-10.0 Y:0.0 Z:0.0 U:0.0 V:0.0\n"
    "Vertex 1: X:10.0 Y:0.0 Z:0.0 U:1.0 V:0.0\n"
    "Vertex 2: X:0.0 Y:10.0 Z:0.0 U:0.5 V:1.0\n"
    "Face list:\n"
    "Face 0: A:0 B:1 C:2 AB:1 BC:1 CA:1\n";

// The directory comes from a compile-time macro; RealSceneExport skips itself when the file is
// missing rather than failing.
const std::string kFork = TOLVEK_TESTDATA "/asc/brender_fork.asc";

// Meshes are too big for the stack.
std::unique_ptr<Mesh> new_mesh(int has_uv, int has_camera = 0) {
  auto mesh = std::make_unique<Mesh>();
  // The parser reads these option flags, so they must be set before mesh_parse_asc is called;
  // has_camera defaults off so most inputs need no camera section.
  mesh->has_uv = has_uv;
  mesh->has_camera = has_camera;
  return mesh;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps bytes unchanged so substrings can be cut at exact offsets; a missing file
  // yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void expect_vertex(const MeshVertex& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

// Corners a, b, c and edge flags ab, bc, ca.
void expect_face(const MeshFace& f, const std::array<int, 6>& expected) {
  // Comparing all six values as one array reports every mismatch in a single failure message.
  EXPECT_EQ((std::array<int, 6>{f.a, f.b, f.c, f.ab, f.bc, f.ca}), expected);
}

}  // namespace

TEST(MeshLoad, OneTriangleWithTextureCoordinates) {
  auto mesh = new_mesh(1);
  // ASSERT stops the test on failure, so the later indexing of source and faces never reads a mesh
  // that was not filled in.
  ASSERT_EQ(mesh_parse_asc(kTriangle, *mesh), "");
  EXPECT_STREQ(mesh->name, "Tri01");
  ASSERT_EQ(mesh->vertex_count, 3);
  ASSERT_EQ(mesh->face_count, 1);
  expect_vertex(mesh->source[0], -10, 0, 0);
  expect_vertex(mesh->source[2], 0, 10, 0);
  // U and V are scaled by 256 into integer coordinates, so 0.5 becomes 128 and 1.0 becomes 256.
  const int iu[3] = {0, 256, 128};
  const int iv[3] = {0, 0, 256};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mesh->source[i].iu, iu[i]) << i;
    EXPECT_EQ(mesh->source[i].iv, iv[i]) << i;
    // The view array starts as a copy of the source, integer coordinates included.
    expect_vertex(mesh->view[i], mesh->source[i].x, mesh->source[i].y, mesh->source[i].z);
    EXPECT_EQ(mesh->view[i].iu, iu[i]);
    EXPECT_EQ(mesh->view[i].iv, iv[i]);
  }
  expect_face(mesh->faces[0], {0, 1, 2, 1, 1, 1});
  // After parsing, the face's near flag is clear and face 0 sits in the first draw slot.
  EXPECT_EQ(mesh->faces[0].near, 0);
  EXPECT_EQ(mesh->draw_order[0], 0);
}

TEST(MeshLoad, TextureCoordinatesOnlyWithTheOptionAndTruncated) {
  const char* text =
      "Named object: Quad\nTri-mesh, Vertices: 3 Faces: 1\nVertex list:\n"
      "Vertex 2: X:1 Y:2 Z:3 U:0.999 V:-0.999\n"  // numbers out of order: line order counts
      "Vertex 0: X:4 Y:5 Z:6 U:1.0 V:0.0039\n"
      "Vertex 1: X:7 Y:8 Z:9 U:2.5 V:0.5\n"
      "Face list:\nFace 0: A:2 B:1 C:0 AB:0 BC:258 CA:1\n";
  auto with_uv = new_mesh(1);
  ASSERT_EQ(mesh_parse_asc(text, *with_uv), "");
  // The line labelled Vertex 2 fills source[0], so a vertex's slot follows the order of the lines,
  // not the number written on each line.
  expect_vertex(with_uv->source[0], 1, 2, 3);
  expect_vertex(with_uv->source[1], 4, 5, 6);
  // Worked values: 0.999 * 256 = 255.74 gives 255, -0.999 * 256 = -255.74 gives -255, 0.0039 * 256
  // = 0.998 gives 0, and 2.5 * 256 gives 640, so values past 1.0 are not wrapped.
  EXPECT_EQ(with_uv->source[0].iu, 255);
  EXPECT_EQ(with_uv->source[0].iv, -255);  // toward zero, not down
  EXPECT_EQ(with_uv->source[1].iu, 256);
  EXPECT_EQ(with_uv->source[1].iv, 0);
  EXPECT_EQ(with_uv->source[2].iu, 640);
  // Edge flags keep only their low byte: 258 is 0x102, so bc becomes 2.
  expect_face(with_uv->faces[0], {2, 1, 0, 0, 2, 1});  // bc: the low byte of 258

  // Without the option the same text still parses: U and V are skipped, and every float and
  // integer texture field stays zero.
  auto without_uv = new_mesh(0);
  ASSERT_EQ(mesh_parse_asc(text, *without_uv), "");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(without_uv->source[i].u, 0.0f);
    EXPECT_EQ(without_uv->source[i].v, 0.0f);
    EXPECT_EQ(without_uv->source[i].iu, 0);
    EXPECT_EQ(without_uv->source[i].iv, 0);
  }
  expect_vertex(without_uv->source[2], 7, 8, 9);
}

TEST(MeshLoad, CameraSectionWithTheOption) {
  const std::string text = std::string(kTriangle) +
                           "Named object: \"Camera01\"\nCamera (50mm lens)\n"
                           "Position:  X:1.5 Y: -2 Z:300\nTarget:  X:0 Y:0 Z: -4.25\n";
  auto mesh = new_mesh(1, 1);
  ASSERT_EQ(mesh_parse_asc(text, *mesh), "");
  EXPECT_STREQ(mesh->name, "Tri01");
  EXPECT_FLOAT_EQ(mesh->camera_position.x, 1.5f);
  EXPECT_FLOAT_EQ(mesh->camera_position.y, -2.0f);
  EXPECT_FLOAT_EQ(mesh->camera_position.z, 300.0f);
  EXPECT_FLOAT_EQ(mesh->camera_target.z, -4.25f);

  // Without the option the section is ignored; with it, a file without one is refused.
  auto no_camera = new_mesh(1, 0);
  EXPECT_EQ(mesh_parse_asc(text, *no_camera), "");
  EXPECT_EQ(no_camera->camera_position.z, 0.0f);
  // This reuses mesh, which still has has_camera set, so the plain triangle is refused for having
  // no camera section.
  EXPECT_NE(mesh_parse_asc(kTriangle, *mesh).find("no \"Camera\" keyword"), std::string::npos);
}

// A real 3D Studio export: three lights named as objects before the mesh, a space after
// most colons, "Page N" headers inside both lists, materials and smoothing between faces.
TEST(MeshLoad, RealSceneExport) {
  // Opening the stream only checks whether the file exists, so a checkout without the data skips
  // the test instead of failing it.
  if (!std::ifstream(kFork)) GTEST_SKIP() << "no test data at " << kFork;
  auto mesh = new_mesh(0);
  ASSERT_EQ(mesh_load_asc_file(kFork.c_str(), *mesh), "");
  // The quotes are kept, because the word after the object keyword is copied exactly as written.
  EXPECT_STREQ(mesh->name, "\"fork\"");
  ASSERT_EQ(mesh->vertex_count, 48);
  ASSERT_EQ(mesh->face_count, 72);
  expect_vertex(mesh->source[0], 20, -52.543407f, 22.396215f);
  // Vertices 40 and 41 lie on either side of a page header, so header lines inside the list must
  // be skipped without using up a vertex slot.
  expect_vertex(mesh->source[40], 20, -239.999969f, 20.000006f);  // before "Page 1"
  expect_vertex(mesh->source[41], 30, -239.999969f, 20.000006f);  // after it
  expect_vertex(mesh->source[47], 20, -50.000008f, 9.999986f);
  expect_face(mesh->faces[0], {0, 1, 2, 1, 1, 0});
  expect_face(mesh->faces[18], {10, 14, 15, 1, 1, 0});  // "Page 2" falls inside face 17's lines
  expect_face(mesh->faces[71], {44, 46, 45, 0, 1, 1});
  EXPECT_EQ(mesh->draw_order[71], 71);

  // The export has no U and V: asking for them fails on the first vertex line.
  auto with_uv = new_mesh(1);
  EXPECT_EQ(mesh_load_asc_file(kFork.c_str(), *with_uv), "line 21: vertex 0: no U: field");

  // Cut anywhere inside the lists, the file is refused.
  const std::string text = read_text(kFork);
  // One cut falls just before vertex 30, and the other falls partway into the face 40 line so that
  // face's fields are incomplete; both must return a reason rather than a partly filled mesh.
  for (const size_t cut : {text.find("Vertex 30:"), text.find("Face 40:") + 12}) {
    auto cut_mesh = new_mesh(0);
    EXPECT_NE(mesh_parse_asc(text.substr(0, cut), *cut_mesh), "") << cut;
  }
}

TEST(MeshLoad, MalformedTextIsRefusedWithTheReason) {
  const std::string head = "Named object: T\nTri-mesh, Vertices: 3 Faces: 1\nVertex list:\n";
  const std::string vertices =
      "Vertex 0: X:0 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\nVertex 2: X:0 Y:1 Z:0\n";
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "line 1: no \"object\" keyword and name"},
      {"Named object: T\nno counts here\n", "line 3: no \"Vertices\" keyword"},
      {"Named object: T\nVertices: 4097 Faces: 1\n", "line 2: Vertices 4097 is outside 0..4096"},
      {"Named object: T\nVertices: 3 Faces: 5000\n", "line 2: Faces 5000 is outside 0..4096"},
      {"Named object: T\nVertices: -1 Faces: 1\n", "line 2: Vertices -1 is outside 0..4096"},
      {"Named object: T\nVertices: 99999999999 Faces: 1\n", "line 2: Vertices is out of range"},
      {"Named object: T\nVertices: many Faces: 1\n", "line 2: Vertices is not a number"},
      {head + "Vertex 0: X:0 Y:0 Z:0\nVertex 1: X:1 Y:0 Z:0\n",
       "line 6: the file ends after 2 of 3 vertices"},
      {head + "Vertex 0: X:0 Y:0\nZ:0\n", "line 4: vertex 0: no Z: field"},
      {head + "Vertex 0: X:zero Y:0 Z:0\n", "line 4: vertex 0: X: is not a number"},
      {head + "Vertex 0: X:nan Y:0 Z:0\n", "line 4: vertex 0: X: nan is out of range"},
      {head + "Vertex x: X:0 Y:0 Z:0\n", "line 4: vertex 0: its number is not a number"},
      {head + vertices, "line 7: no \"Face list:\""},
      {head + vertices + "Face list:\n", "line 8: the file ends after 0 of 1 faces"},
      {head + vertices + "Face list:\nFace 0: A:0 B:1 C:3 AB:1 BC:1 CA:1\n",
       "line 8: face 0: C: 3 is not one of the 3 vertices"},
      {head + vertices + "Face list:\nFace 0: A:-1 B:1 C:2 AB:1 BC:1 CA:1\n",
       "line 8: face 0: A: -1 is not one of the 3 vertices"},
      {head + vertices + "Face list:\nFace 0: A:0 B:1 C:2 AB:1 BC:1\n",
       "line 8: face 0: no C: field"},
  };
  // Each case gets a fresh mesh so that counts left by an earlier case cannot affect it, and the
  // reason must match exactly, including its line number.
  for (const auto& c : cases) {
    auto mesh = new_mesh(0);
    EXPECT_EQ(mesh_parse_asc(c.text, *mesh), c.reason) << c.text;
  }
}

TEST(MeshLoad, LongWordsStayInsideTheirBuffers) {
  // A 300-character name is read as three words; the name keeps its first 19 characters.
  const std::string triangle = kTriangle;
  // After the over-long name, the parser must still find the counts line and the lists that
  // follow.
  const std::string text = "Named object: " + std::string(300, 'n') +
                           "\nTri-mesh, Vertices: 3 Faces: 1\n" +
                           triangle.substr(triangle.find("Vertex list"));
  auto mesh = new_mesh(1);
  ASSERT_EQ(mesh_parse_asc(text, *mesh), "");
  EXPECT_EQ(std::string(mesh->name), std::string(19, 'n'));
  // A correct U value on a later vertex shows that the pieces of the long word did not throw off
  // the rest of the parse.
  EXPECT_EQ(mesh->source[1].iu, 256);
}

TEST(MeshLoad, FileErrorsNameTheFile) {
  auto mesh = new_mesh(0);
  // Each failure message is a fixed prefix followed by the system error text; a directory passes
  // the open step but fails when it is read.
  EXPECT_EQ(mesh_load_asc_file("/nonexistent/sphere.asc", *mesh),
            "cannot open: No such file or directory");
  EXPECT_EQ(mesh_load_asc_file("/", *mesh), "cannot read: Is a directory");

  // The mesh is static because it is too large for the stack. EXPECT_EXIT runs the call in a child
  // process, expects exit status 1, and checks stderr against an anchored pattern, so exactly that
  // one line must be printed.
  static Mesh start_up_mesh;
  EXPECT_EXIT(load_asc_mesh("/nonexistent/sphere.asc", start_up_mesh), testing::ExitedWithCode(1),
              "^load_asc_mesh: /nonexistent/sphere.asc: cannot open: No such file or directory\n$");
}
