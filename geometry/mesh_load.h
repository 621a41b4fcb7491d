// Loading a Mesh from a 3D Studio ASCII scene file.
//
// The file is read as whitespace-separated words, with "X:"-style fields picked out
// character by character. Set `has_uv` and `has_camera` in the record before loading.
#pragma once

#include <string>

#include "geometry/mesh.h"

// Parses the text of an ASCII scene file into `mesh`. Returns an empty string on success,
// otherwise the reason (with the line where it was found) and the mesh is not to be used.
// Counts, face corners and words are checked, so nothing is written outside the record.
std::string mesh_parse_asc(const std::string& text, Mesh& mesh);

// Reads the file at `path` and parses it; returns an empty string or the reason.
std::string mesh_load_asc_file(const char* path, Mesh& mesh);

// Start-up loader: on any failure prints "load_asc_mesh: <path>: <reason>" on standard
// error and ends the program with exit code 1.
void load_asc_mesh(const char* path, Mesh& mesh);
