/*
 * Turns a DataEnvironment into an ordered list of candidate data folders, tests each in turn
 * against the manifest, and settles on the first one that is complete. It also works out where
 * that run's timing log goes. data_environment gathers the inputs from the process, and show_paths
 * is the entry point that joins data_places, data_tree_gap, describe and timing_log_path. When no
 * place is complete, the error line names every place tried, each with what it lacked.
 */
#include "driver/data_search.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "driver/manifest.h"
#include "driver/startup.h"
#include "platform/quit.h"

namespace fs = std::filesystem;

namespace {

// Appended to each share folder, and to PREFIX/share, to make a candidate place.
constexpr const char* SHOW_DATA = "tolvek/data";

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// An XDG base folder: the variable when it holds an absolute path (the rules ignore relative
// ones), else HOME plus the default; empty when neither gives one.
std::string xdg_home(const std::string& value, const std::string& home, const char* fallback) {
  // A relative or empty value falls through to HOME, and with no HOME there is no folder at all.
  if (!value.empty() && value[0] == '/') return value;
  if (home.empty()) return {};
  return home + "/" + fallback;
}

// "/usr/share/" and "/usr/share" name the same folder; joined paths should read the same.
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder that holds `data`: "" for "data", "/srv/show" for "/srv/show/data/".
std::string parent_of(const std::string& data) {
  // The trailing slash must go first: std::filesystem treats "/srv/show/data/" as ending in an
  // empty element, so its parent_path would be "/srv/show/data" itself.
  return fs::path(without_trailing_slash(data)).parent_path().string();
}

std::string timing_log_path(const std::string& data, const DataEnvironment& env) {
  if (env.install_prefix.empty()) {
    const std::string folder = parent_of(data);
    // A bare relative name such as "data" has no parent, so the log lands in the working folder
    // under its plain name.
    return folder.empty() ? TIMING_LOG : folder + "/" + TIMING_LOG;
  }
  const std::string state = xdg_home(env.xdg_state_home, env.home, ".local/state");
  // With neither XDG_STATE_HOME nor HOME usable, an installed copy also falls back to the plain
  // name in the working folder.
  return state.empty() ? TIMING_LOG : state + "/tolvek/" + TIMING_LOG;
}

// "/srv/show/data (no images/bg4.png)", with the working folder spelled out.
std::string describe(const std::string& place, const std::string& gap) {
  std::error_code error;
  const fs::path shown = fs::absolute(place, error);
  std::string text = error ? place : shown.string();
  // A missing folder is described by its path alone; any other gap follows it in parentheses.
  if (gap != "no such folder") text += " (" + gap + ")";
  return text;
}

}  // namespace

DataEnvironment data_environment() {
  DataEnvironment env;
  env.xdg_data_home = env_or_empty("XDG_DATA_HOME");
  env.xdg_data_dirs = env_or_empty("XDG_DATA_DIRS");
  env.xdg_state_home = env_or_empty("XDG_STATE_HOME");
  env.home = env_or_empty("HOME");
  std::error_code error;
  // If the link cannot be read, install_prefix stays empty, so the run is treated as a build tree.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) env.install_prefix = install_prefix_of(program.string());
  return env;
}

std::string install_prefix_of(const std::string& program) {
  const fs::path bin = fs::path(program).parent_path();
  // For "/usr/bin/tolvek", bin is "/usr/bin", so the prefix is "/usr", and it counts only if
  // "/usr/share/tolvek/data" is a folder.
  if (bin.filename() != "bin") return {};
  const fs::path prefix = bin.parent_path();
  std::error_code error;
  if (!fs::is_directory(prefix / "share" / SHOW_DATA, error)) return {};
  return prefix.string();
}

std::vector<std::string> data_places(const DataEnvironment& env) {
  std::vector<std::string> places = {DATA_ROOT};
  const std::string data_home = xdg_home(env.xdg_data_home, env.home, ".local/share");
  if (!data_home.empty()) places.push_back(without_trailing_slash(data_home) + "/" + SHOW_DATA);
  const std::string dirs =
      env.xdg_data_dirs.empty() ? "/usr/local/share:/usr/share" : env.xdg_data_dirs;
  size_t start = 0;
  // The `<=` picks up the segment after the last colon. For "/a:/b" this yields "/a", then "/b",
  // and then start 6 ends the loop. Empty segments (as in "a::b", or after a trailing colon) and
  // relative ones are skipped.
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      places.push_back(without_trailing_slash(dir) + "/" + SHOW_DATA);
    }
    start = end + 1;
  }
  if (!env.install_prefix.empty()) {
    places.push_back(without_trailing_slash(env.install_prefix) + "/share/" + SHOW_DATA);
  }
  // Keeps the first occurrence of each place, so the search order is preserved.
  std::vector<std::string> unique;
  for (const std::string& place : places) {
    if (std::find(unique.begin(), unique.end(), place) == unique.end()) unique.push_back(place);
  }
  return unique;
}

std::string data_tree_gap(const std::string& root) {
  std::error_code error;
  if (!fs::is_directory(root, error)) return "no such folder";
  for (const ManifestEntry& entry : manifest_entries()) {
    // Only checks that each file exists as a regular file; contents are not read here.
    if (!fs::is_regular_file(manifest_path(root, entry), error)) {
      return std::string("no ") + entry.path;
    }
  }
  return {};
}

ShowPaths show_paths(const std::string& data_option, const DataEnvironment& env) {
  ShowPaths paths;
  if (!data_option.empty()) {
    // A tree named on the command line is used as it is: the manifest check then says
    // exactly what is wrong with it.
    paths.data = data_option;
  } else {
    std::string looked;
    for (const std::string& place : data_places(env)) {
      const std::string gap = data_tree_gap(place);
      if (gap.empty()) {
        paths.data = place;
        break;
      }
      looked += (looked.empty() ? "" : ", ") + describe(place, gap);
    }
    // On failure, data and timing_log are left empty.
    if (paths.data.empty()) {
      paths.error = "no complete data tree in " + looked +
                    " (demo_assets DIR writes one; --data DIR names one)";
      return paths;
    }
  }
  paths.timing_log = timing_log_path(paths.data, env);
  return paths;
}
