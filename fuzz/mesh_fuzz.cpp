// The mesh loader on arbitrary text, with and without texture coordinates and the camera
// section (the first byte chooses): it parses or refuses, and never writes outside the record.
#include <memory>
#include <string>

#include "geometry/mesh_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
  *mesh = Mesh{};
  mesh->has_uv = data[0] & 1;
  mesh->has_camera = (data[0] >> 1) & 1;
  mesh_parse_asc(std::string(reinterpret_cast<const char*>(data + 1), size - 1), *mesh);
  return 0;
}
