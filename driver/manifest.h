// The asset manifest: every file the show reads from its data folder, in load order, with the
// size and kind the scenes that use it need. The programs check it at start-up, before
// anything draws, and `demo_assets --check DIR` runs the same check, so a wrong file is
// refused with a message instead of overrunning a buffer.
//
// Only what the reading routines require is checked: a picture's size against the copies and
// blends that address it, a mesh through the mesh loader itself, and a sniff of the clip's and
// the music's headers.
#pragma once

#include <span>
#include <string>
#include <vector>

enum class AssetKind { Picture, Mesh, Video, Music };

// How a picture's size is constrained (width and height of the entry give the numbers).
enum class SizeRule {
  Exact,     // exactly width x height
  Width,     // exactly `width` columns, any number of rows
  MaxWidth,  // at most `width` columns, any number of rows
  AtLeast,   // at least width x height
  Any,       // any size (the routines clip)
};

struct ManifestEntry {
  const char* path;  // relative to the data folder: "images/bg4.png"
  AssetKind kind;
  SizeRule rule;
  int width;
  int height;
  // The scene blends the picture by its alpha, so without an alpha channel it would not
  // show as meant (a warning, not an error).
  bool alpha;
};

// Every file, in the order the start-up sequence loads it: the two meshes, the pictures
// (groups stored one after the other, as the scenes walk them by index), the clip, the music.
std::span<const ManifestEntry> manifest_entries();

// The file's path under `root`: manifest_path("data", entry) gives "data/images/bg4.png".
std::string manifest_path(const std::string& root, const ManifestEntry& entry);

// The outcome for one file: both empty when it is fine, otherwise one line each,
// "<path>: <reason>".
struct ManifestCheck {
  std::string error;
  std::string warning;
};

ManifestCheck manifest_check_file(const ManifestEntry& entry, const std::string& root);

// Every problem of the whole tree, in manifest order. A missing root gives one error only.
struct ManifestReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

ManifestReport manifest_check_all(const std::string& root);

// Start-up gate for the programs: prints each warning on standard error; on errors prints the
// first one (and how many more there are) on standard error and ends the process with exit
// code 1.
void manifest_require(const std::string& root);
