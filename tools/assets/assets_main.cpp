// demo_assets: writes the data tree the show runs on, or checks one against the manifest.
//
//   demo_assets [DIR]          write every file under DIR (default "data")
//   demo_assets --check DIR    check DIR; errors and warnings on standard error, exit 1 on errors
//   demo_assets --icons DIR    write the program's icon at the icon theme's sizes under DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver/manifest.h"
#include "driver/startup.h"
#include "tools/assets/media/asset_media.h"
#include "tools/assets/paint/asset_text.h"
#include "tools/assets/pictures/asset_icons.h"
#include "tools/assets/pictures/asset_kit.h"

namespace {

int usage(const char* problem) {
  std::fprintf(stderr,
               "demo_assets: %s\nusage: demo_assets [DIR] | demo_assets --check DIR | "
               "demo_assets --icons DIR\n",
               problem);
  return 1;
}

int check(const std::string& root) {
  const ManifestReport report = manifest_check_all(root);
  for (const std::string& line : report.errors) std::fprintf(stderr, "error: %s\n", line.c_str());
  for (const std::string& line : report.warnings) {
    std::fprintf(stderr, "warning: %s\n", line.c_str());
  }
  std::printf("%s: %zu files checked, %zu errors, %zu warnings\n", root.c_str(),
              manifest_entries().size(), report.errors.size(), report.warnings.size());
  return report.errors.empty() ? 0 : 1;
}

// One step of the kit: a progress line, then the group's writer.
struct Group {
  const char* name;
  std::string (*write)(const std::string& root);
};

std::string write_clip(const std::string& root) {
  const std::string path = root + "/" + VIDEO_CLIP;
  const std::string problem = write_forest_clip(path);
  return problem.empty() ? "" : path + ": " + problem;
}

std::string write_music(const std::string& root) {
  const std::string path = root + "/" + MUSIC_FILE;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return folder + ": cannot create: " + error.message();
  const std::string problem = write_soundtrack(path);
  return problem.empty() ? "" : path + ": " + problem;
}

constexpr Group GROUPS[] = {
    {"meshes", write_meshes},     {"pictures", write_images}, {"text plates", write_text_plates},
    {"textures", write_textures}, {"strips", write_strips},   {"forest clip", write_clip},
    {"soundtrack", write_music},
};

int make(const std::string& root) {
  std::string problem = text_open();
  for (const Group& group : GROUPS) {
    if (!problem.empty()) break;
    std::printf("demo_assets: %s\n", group.name);
    std::fflush(stdout);
    problem = group.write(root);
  }
  text_close();
  if (!problem.empty()) {
    std::fprintf(stderr, "demo_assets: %s\n", problem.c_str());
    return 1;
  }
  // The kit and the manifest must agree: the fresh tree passes the check.
  return check(root);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    if (argc != 3) return usage("--check needs one folder");
    return check(argv[2]);
  }
  if (argc > 1 && std::strcmp(argv[1], "--icons") == 0) {
    if (argc != 3) return usage("--icons needs one folder");
    const std::string problem = write_icons(argv[2]);
    if (problem.empty()) return 0;
    std::fprintf(stderr, "demo_assets: %s\n", problem.c_str());
    return 1;
  }
  if (argc > 2) return usage("too many arguments");
  if (argc == 2 && argv[1][0] == '-') {
    return usage((std::string("unknown option ") + argv[1]).c_str());
  }
  return make(argc == 2 ? argv[1] : DATA_ROOT);
}
