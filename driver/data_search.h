// Where a program finds the show's data tree when it is not started beside one, and where it
// leaves its timing log.
//
// The places, in order: --data DIR (taken as it is), ./data, $XDG_DATA_HOME/tolvek/data
// (~/.local/share without it), each folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share
// without it) plus tolvek/data, and PREFIX/share/tolvek/data when the program runs from an
// installed copy in PREFIX/bin. The first place that holds every file of the manifest wins.
#pragma once

#include <string>
#include <vector>

// What the search reads from the process, gathered in one record so that it can be given
// by hand.
struct DataEnvironment {
  std::string xdg_data_home;
  std::string xdg_data_dirs;
  std::string xdg_state_home;
  std::string home;
  // The installed copy's prefix ("/usr" for /usr/bin/tolvek); empty for a build tree.
  std::string install_prefix;
};

// This process's environment, and the prefix found from its own executable.
DataEnvironment data_environment();

// The prefix of an installed copy: the folder above `program`'s bin/ folder when it holds
// share/tolvek/data; empty otherwise.
std::string install_prefix_of(const std::string& program);

// The places searched without --data, in order, each once.
std::vector<std::string> data_places(const DataEnvironment& env);

// "" when `root` holds every file of the manifest as a regular file, else the first one
// missing ("images/bg4.png"), or "no such folder".
std::string data_tree_gap(const std::string& root);

// The data folder a run uses and where its timing log goes; or, when there is none, one line
// saying where the search looked.
struct ShowPaths {
  std::string data;
  std::string timing_log;
  std::string error;
};

// `data_option` is the --data value ("" when not given). An installed copy writes its log to
// $XDG_STATE_HOME/tolvek/ (~/.local/state/tolvek/ without it); a build tree's beside the
// data folder.
ShowPaths show_paths(const std::string& data_option, const DataEnvironment& env);
