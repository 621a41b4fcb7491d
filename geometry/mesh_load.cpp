#include "geometry/mesh_load.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Words are read into a buffer of this size; a longer word is read as several words.
constexpr int WORD_CAPACITY = 100;
constexpr int NAME_CAPACITY = sizeof(Mesh::name);

// The reading position in the file text, the current word and the first error met.
struct AscReader {
  const char* pos = nullptr;
  const char* end = nullptr;  // text ends here; the string's terminating zero follows
  int line = 1;
  char word[WORD_CAPACITY] = {};  // the current word starts empty
  char item[32] = {};             // what is being read, for messages ("vertex 3")
  std::string error;
};

__attribute__((format(printf, 2, 3))) bool fail(AscReader& r, const char* format, ...) {
  char text[256];
  const int prefix =
      std::snprintf(text, sizeof text, "line %d: %s%s", r.line, r.item, r.item[0] != 0 ? ": " : "");
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + prefix, sizeof text - prefix, format, args);
  va_end(args);
  r.error = text;
  return false;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void step(AscReader& r) {
  if (*r.pos == '\n') ++r.line;
  ++r.pos;
}

// Moves to `stop`, counting the lines passed (a number read may skip line breaks).
void move_to(AscReader& r, const char* stop) {
  while (r.pos < stop) step(r);
}

// Reads the next whitespace-separated word into r.word; false at the end of the text.
bool read_word(AscReader& r) {
  while (r.pos < r.end && is_space(*r.pos)) step(r);
  if (r.pos == r.end) return false;
  int length = 0;
  while (r.pos < r.end && !is_space(*r.pos) && length < WORD_CAPACITY - 1) {
    r.word[length++] = *r.pos++;
  }
  r.word[length] = 0;
  return true;
}

bool word_starts_with(const AscReader& r, const char* keyword) {
  return std::strncmp(r.word, keyword, std::strlen(keyword)) == 0;
}

// Reads words until the current one begins with `keyword`; false at the end of the text.
bool skip_to(AscReader& r, const char* keyword) {
  while (!word_starts_with(r, keyword)) {
    if (!read_word(r)) return false;
  }
  return true;
}

bool read_int(AscReader& r, int& out, const char* what) {
  char* stop = nullptr;
  errno = 0;
  const long value = std::strtol(r.pos, &stop, 10);
  if (stop == r.pos) return fail(r, "%s is not a number", what);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) {
    return fail(r, "%s is out of range", what);
  }
  move_to(r, stop);
  out = static_cast<int>(value);
  return true;
}

// Moves past the next `key` on the current line. Fields never span lines, so a missing
// one is reported where it should be instead of being taken from a later line.
bool find_char(AscReader& r, char key) {
  while (r.pos < r.end && *r.pos != key && *r.pos != '\n') ++r.pos;
  if (r.pos == r.end || *r.pos != key) return fail(r, "no %c: field", key);
  ++r.pos;
  return true;
}

// Moves past the next `key` on the current line and the character after it (the colon).
bool find_field(AscReader& r, char key) {
  if (!find_char(r, key)) return false;
  if (r.pos < r.end) step(r);
  return true;
}

// Field `key` as a float. Values must be finite, and small enough that times 256 they fit
// an int (the texture coordinates are scaled so).
bool read_float_field(AscReader& r, char key, float& out) {
  if (!find_field(r, key)) return false;
  char* stop = nullptr;
  const float value = std::strtof(r.pos, &stop);
  if (stop == r.pos) return fail(r, "%c: is not a number", key);
  if (!std::isfinite(value) || std::fabs(value) >= 8388608.0f) {
    return fail(r, "%c: %g is out of range", key, static_cast<double>(value));
  }
  move_to(r, stop);
  out = value;
  return true;
}

bool read_int_field(AscReader& r, char key, int& out) {
  const char what[3] = {key, ':', 0};
  return find_field(r, key) && read_int(r, out, what);
}

// Face corner `key` (A, B or C) as a vertex index below `vertex_count`.
bool read_corner(AscReader& r, char key, int vertex_count, uint16_t& out) {
  int index = 0;
  if (!read_int_field(r, key, index)) return false;
  if (index < 0 || index >= vertex_count) {
    return fail(r, "%c: %d is not one of the %d vertices", key, index, vertex_count);
  }
  out = static_cast<uint16_t>(index);
  return true;
}

// An edge flag written as "AB:1": finds `first` then `second`, skips the colon, keeps the
// low byte of the number.
bool read_edge_flag(AscReader& r, char first, char second, uint8_t& out) {
  int value = 0;
  if (!find_char(r, first) || !read_int_field(r, second, value)) return false;
  out = static_cast<uint8_t>(value);
  return true;
}

bool read_count(AscReader& r, const char* keyword, int capacity, int32_t& out) {
  if (!skip_to(r, keyword)) return fail(r, "no \"%s\" keyword", keyword);
  int count = 0;
  if (!read_int(r, count, keyword)) return false;
  if (count < 0 || count > capacity) {
    return fail(r, "%s %d is outside 0..%d", keyword, count, capacity);
  }
  out = count;
  return true;
}

// Skips to the next item line ("Vertex" or "Face"), names it for messages and reads its
// number and the word after it (the colon). The file's own numbering is ignored: items are
// stored in the order of their lines.
bool begin_item(AscReader& r, const char* keyword, const char* noun, const char* plural, int index,
                int count) {
  r.item[0] = 0;
  if (!skip_to(r, keyword)) return fail(r, "the file ends after %d of %d %s", index, count, plural);
  std::snprintf(r.item, sizeof r.item, "%s %d", noun, index);
  int number = 0;
  if (!read_int(r, number, "its number")) return false;
  return read_word(r) || fail(r, "the file ends inside it");
}

// Long names are cut to the record's room, always terminated.
void set_name(Mesh& mesh, const char* word) {
  std::snprintf(mesh.name, NAME_CAPACITY, "%s", word);
}

// Finds the object name and the counts. Scene files list lights and cameras as named
// objects too, so the mesh takes the name of the last object before "Vertices".
bool read_header(AscReader& r, Mesh& mesh) {
  if (!skip_to(r, "object") || !read_word(r)) return fail(r, "no \"object\" keyword and name");
  set_name(mesh, r.word);
  while (!word_starts_with(r, "Vertices")) {
    if (!read_word(r)) return fail(r, "no \"Vertices\" keyword");
    if (word_starts_with(r, "object")) {
      if (!read_word(r)) return fail(r, "no name after \"object\"");
      set_name(mesh, r.word);
    }
  }
  return read_count(r, "Vertices", MESH_MAX_VERTICES, mesh.vertex_count) &&
         read_count(r, "Faces", MESH_MAX_FACES, mesh.face_count);
}

bool read_vertex(AscReader& r, const Mesh& mesh, int index, MeshVertex& vertex) {
  if (!begin_item(r, "Vertex", "vertex", "vertices", index, mesh.vertex_count)) return false;
  vertex = MeshVertex{};
  if (!read_float_field(r, 'X', vertex.x) || !read_float_field(r, 'Y', vertex.y) ||
      !read_float_field(r, 'Z', vertex.z)) {
    return false;
  }
  return mesh.has_uv != 1 ||
         (read_float_field(r, 'U', vertex.u) && read_float_field(r, 'V', vertex.v));
}

bool read_face(AscReader& r, const Mesh& mesh, int index, MeshFace& face) {
  if (!begin_item(r, "Face", "face", "faces", index, mesh.face_count)) return false;
  face = MeshFace{};
  return read_corner(r, 'A', mesh.vertex_count, face.a) &&
         read_corner(r, 'B', mesh.vertex_count, face.b) &&
         read_corner(r, 'C', mesh.vertex_count, face.c) && read_edge_flag(r, 'A', 'B', face.ab) &&
         read_edge_flag(r, 'B', 'C', face.bc) && read_edge_flag(r, 'C', 'A', face.ca);
}

bool read_point(AscReader& r, const char* keyword, Vec3& point) {
  r.item[0] = 0;
  if (!skip_to(r, keyword)) return fail(r, "no \"%s\" keyword", keyword);
  std::snprintf(r.item, sizeof r.item, "camera %s", keyword);
  return read_float_field(r, 'X', point.x) && read_float_field(r, 'Y', point.y) &&
         read_float_field(r, 'Z', point.z);
}

bool read_mesh(AscReader& r, Mesh& mesh) {
  if (!read_header(r, mesh)) return false;
  if (!skip_to(r, "list:")) return fail(r, "no vertex \"list:\"");
  for (int i = 0; i < mesh.vertex_count; ++i) {
    if (!read_vertex(r, mesh, i, mesh.source[i])) return false;
  }
  r.item[0] = 0;
  if (!skip_to(r, "Face") || !skip_to(r, "list:")) return fail(r, "no \"Face list:\"");
  for (int i = 0; i < mesh.face_count; ++i) {
    if (!read_face(r, mesh, i, mesh.faces[i])) return false;
  }
  r.item[0] = 0;
  if (mesh.has_camera == 1) {
    if (!skip_to(r, "Camera")) return fail(r, "no \"Camera\" keyword");
    if (!read_point(r, "Position", mesh.camera_position) ||
        !read_point(r, "Target", mesh.camera_target)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string mesh_parse_asc(const std::string& text, Mesh& mesh) {
  AscReader reader;
  reader.pos = text.c_str();
  reader.end = text.c_str() + text.size();
  if (!read_mesh(reader, mesh)) return reader.error;

  // Texture coordinates in 1/256 texels, truncated toward zero (0.999 gives 255).
  for (int i = 0; i < mesh.vertex_count; ++i) {
    MeshVertex& vertex = mesh.source[i];
    vertex.iu = static_cast<int32_t>(vertex.u * 256.0f);
    vertex.iv = static_cast<int32_t>(vertex.v * 256.0f);
    mesh.view[i] = vertex;
  }
  for (int i = 0; i < mesh.face_count; ++i) mesh.draw_order[i] = i;
  return {};
}

std::string mesh_load_asc_file(const char* path, Mesh& mesh) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return std::string("cannot open: ") + std::strerror(errno);
  std::string text;
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  const int read_errno = errno;
  std::fclose(file);
  if (failed) return std::string("cannot read: ") + std::strerror(read_errno);
  return mesh_parse_asc(text, mesh);
}

void load_asc_mesh(const char* path, Mesh& mesh) {
  const std::string error = mesh_load_asc_file(path, mesh);
  if (error.empty()) return;
  std::fprintf(stderr, "load_asc_mesh: %s: %s\n", path, error.c_str());
  std::exit(1);
}
