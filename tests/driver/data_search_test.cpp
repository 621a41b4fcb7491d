/*
 * Tests how the programs find their data tree and timing log, and how the show's command line is
 * read. data_places turns a DataEnvironment into the ordered list of folders to search. show_paths
 * takes the first of those folders where every manifest file is present, or returns an error
 * naming each place. install_prefix_of decides whether an executable is an installed copy, and
 * show_options_parse reads --data, --calm and --help. The DataSearch fixture moves the working
 * directory into a temporary folder for each test, and the last test starts the built programs as
 * child processes.
 */
#include "driver/data_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "driver/manifest.h"
#include "driver/show_options.h"
#include "tests/platform/display_test_support.h"
#include "tests/tools/program_run.h"

namespace fs = std::filesystem;

namespace {

// A tree with every file of the manifest present (empty: only presence is searched for),
// less the one named by `left_out`.
void make_tree(const fs::path& root, const std::string& left_out = "") {
  for (const ManifestEntry& entry : manifest_entries()) {
    // Skipping one path leaves a tree that is incomplete by exactly that file.
    if (entry.path == left_out) continue;
    const fs::path file = root / entry.path;
    fs::create_directories(file.parent_path());
    // The temporary stream is destroyed at the end of the statement, so the file is closed on disk
    // before the next entry is written.
    std::ofstream(file).put('x');
  }
}

// ./data always comes first. Next is the data home, or HOME/.local/share when it is empty or
// relative, then each data dir, then the prefix's share. Trailing slashes are dropped ("/b/" gives
// "/b/tolvek/data") and a folder named twice appears once: in the last case "/usr/share/",
// "/usr/share" and the prefix "/usr" all give one place.
TEST(DataPlaces, FollowTheSearchOrderOncePerFolder) {
  struct Case {
    const char* name;
    DataEnvironment env;
    std::vector<std::string> places;
  } cases[] = {
      {"defaults from HOME",
       {"", "", "", "/home/ann", ""},
       {"data", "/home/ann/.local/share/tolvek/data", "/usr/local/share/tolvek/data",
        "/usr/share/tolvek/data"}},
      {"every variable set, relative and empty entries skipped",
       {"/xdg/home/", "/a:/b/:relative::/c", "", "/home/ann", "/opt/tv"},
       {"data", "/xdg/home/tolvek/data", "/a/tolvek/data", "/b/tolvek/data", "/c/tolvek/data",
        "/opt/tv/share/tolvek/data"}},
      {"relative XDG_DATA_HOME falls back to HOME",
       {"share", "/usr/share", "", "/home/ann", ""},
       {"data", "/home/ann/.local/share/tolvek/data", "/usr/share/tolvek/data"}},
      {"no HOME, the prefix already among the folders",
       {"", "/usr/share/:/usr/share", "", "", "/usr"},
       {"data", "/usr/share/tolvek/data"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data_places(c.env), c.places) << c.name;
  }
}

// Each test runs in a folder of its own, which is the working directory for ./data.
class DataSearch : public testing::Test {
 protected:
  // The data home stays empty, so the HOME fallback under dir_ is searched, followed by the two
  // data dirs "first" and "second".
  void SetUp() override {
    dir_ = display_test::temp_dir("data_search");
    old_ = fs::current_path();
    // The relative place "data" now resolves inside dir_.
    fs::current_path(dir_);
    env_.home = (dir_ / "home").string();
    env_.xdg_data_dirs = (dir_ / "first").string() + ":" + (dir_ / "second").string();
  }
  void TearDown() override {
    // The old directory is restored before dir_ is removed, so the process never keeps a deleted
    // working directory.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
  DataEnvironment env_;
};

// "first" lacks music/final.mp3, so "second" wins even though it is searched later. A complete
// tree under HOME then wins because it comes earlier, and ./data beats both. ./data is returned as
// the relative "data", not as an absolute path.
TEST_F(DataSearch, TheFirstCompleteTreeWins) {
  make_tree(dir_ / "first/tolvek/data", "music/final.mp3");
  make_tree(dir_ / "second/tolvek/data");
  ShowPaths paths = show_paths("", env_);
  EXPECT_EQ(paths.error, "");
  EXPECT_EQ(paths.data, (dir_ / "second/tolvek/data").string());

  make_tree(dir_ / "home/.local/share/tolvek/data");
  EXPECT_EQ(show_paths("", env_).data, (dir_ / "home/.local/share/tolvek/data").string());

  make_tree(dir_ / "data");
  paths = show_paths("", env_);
  EXPECT_EQ(paths.data, "data");
  EXPECT_EQ(paths.timing_log, "tvtimer.txt");  // a build tree's log stays beside data/
}

// One line naming every place in order, with what an incomplete tree lacks.
TEST_F(DataSearch, NoCompleteTreeSaysWhereItLooked) {
  // Only "second" holds a tree, and it lacks one file. The error lists all four places in search
  // order, and only the incomplete place carries a "(no ...)" note.
  make_tree(dir_ / "second/tolvek/data", "images/bg4.png");
  const ShowPaths paths = show_paths("", env_);
  EXPECT_EQ(paths.data, "");
  const std::string d = dir_.string();
  EXPECT_EQ(paths.error, "no complete data tree in " + d + "/data, " + d +
                             "/home/.local/share/tolvek/data, " + d + "/first/tolvek/data, " + d +
                             "/second/tolvek/data (no images/bg4.png) (demo_assets DIR writes "
                             "one; --data DIR names one)");
}

// --data is taken as it is, even where no tree is, so that the start-up check names what is
// wrong; the log of a build tree's run goes beside that folder, an installed copy's to the
// state folder.
TEST_F(DataSearch, TheLogGoesBesideTheDataOrToTheStateFolder) {
  // Traces: "/srv/show/data/" puts the log in its parent, "/srv/show". With no prefix, the log is
  // "tvtimer.txt" in the working directory. With a prefix, an absolute state folder gives
  // /state/tolvek. A relative state folder is ignored in favour of HOME/.local/state. With neither
  // state nor HOME, the log falls back to "tvtimer.txt".
  struct Case {
    const char* data;
    std::string state, home, prefix;
    std::string log;
  } cases[] = {
      {"/srv/show/data/", "", "/home/ann", "", "/srv/show/tvtimer.txt"},
      {"mine", "", "/home/ann", "", "tvtimer.txt"},
      {"mine", "/state", "/home/ann", "/usr", "/state/tolvek/tvtimer.txt"},
      {"mine", "relative", "/home/ann", "/usr", "/home/ann/.local/state/tolvek/tvtimer.txt"},
      {"mine", "", "", "/usr", "tvtimer.txt"},
  };
  for (const Case& c : cases) {
    DataEnvironment env;
    env.xdg_state_home = c.state;
    env.home = c.home;
    env.install_prefix = c.prefix;
    const ShowPaths paths = show_paths(c.data, env);
    EXPECT_EQ(paths.error, "") << c.data;
    // The --data value comes back unchanged, trailing slash included.
    EXPECT_EQ(paths.data, c.data);
    EXPECT_EQ(paths.timing_log, c.log) << c.data << " " << c.prefix;
  }
}

TEST_F(DataSearch, AnInstalledCopyIsABinFolderBesideItsData) {
  fs::create_directories(dir_ / "usr/bin");
  fs::create_directories(dir_ / "build");
  // A bin folder with no share/tolvek/data beside it is not an install.
  EXPECT_EQ(install_prefix_of((dir_ / "usr/bin/tolvek").string()), "");
  fs::create_directories(dir_ / "usr/share/tolvek/data");
  EXPECT_EQ(install_prefix_of((dir_ / "usr/bin/tolvek").string()), (dir_ / "usr").string());
  // dir_/share/tolvek/data now sits beside "build", but an executable outside a bin folder still
  // gets no prefix.
  fs::create_directories(dir_ / "share/tolvek/data");
  EXPECT_EQ(install_prefix_of((dir_ / "build/demo_windowed").string()), "");
}

// --help or -h may come after other options, and --data is still taken. A missing or empty folder
// after --data is an error. A bare word and a single-dash long name are both unknown.
TEST(ShowOptions, DataCalmAndHelpAndNothingElse) {
  struct Case {
    std::vector<const char*> argv;
    std::string data;
    bool calm;
    bool help;
    std::string error;
  } cases[] = {
      {{"tolvek"}, "", false, false, ""},
      {{"tolvek", "--data", "/srv/data"}, "/srv/data", false, false, ""},
      {{"tolvek", "-h"}, "", false, true, ""},
      {{"tolvek", "--data", "x", "--help"}, "x", false, true, ""},
      {{"tolvek", "--calm", "--data", "x"}, "x", true, false, ""},
      {{"tolvek", "--data"}, "", false, false, "--data needs a folder"},
      {{"tolvek", "--data", ""}, "", false, false, "--data needs a folder"},
      {{"tolvek", "--zoom", "2"}, "", false, false, "unknown argument '--zoom'"},
      {{"tolvek", "data"}, "", false, false, "unknown argument 'data'"},
      {{"tolvek", "-calm"}, "", false, false, "unknown argument '-calm'"},
  };
  for (const Case& c : cases) {
    const ShowOptions options = show_options_parse(int(c.argv.size()), c.argv.data());
    // Each failure is labelled by its first argument, or "(none)" for a bare program name.
    const std::string line = c.argv.size() > 1 ? c.argv[1] : "(none)";
    EXPECT_EQ(options.data, c.data) << line;
    EXPECT_EQ(options.calm, c.calm) << line;
    EXPECT_EQ(options.help, c.help) << line;
    EXPECT_EQ(options.error, c.error) << line;
  }
}

// The programs as a person starts them from a folder without data/: the windowed program's
// help and its one line when no tree is anywhere, and demo_render finding the tree in the
// user's data folder.
TEST(ShowPrograms, FindTheirDataFromAnyFolder) {
  const fs::path dir = display_test::temp_dir("data_search_programs");
  // Every shell run starts in dir, with HOME at dir, an empty data home and data dirs pointing at
  // a folder that does not exist.
  const std::string env = "cd " + dir.string() + " && HOME=" + dir.string() +
                          " XDG_DATA_HOME= XDG_DATA_DIRS=" + (dir / "nowhere").string() + " ";

  program_run::Run run = program_run::run((env + TOLVEK_DEMO_WINDOWED).c_str(), dir, "--help");
  EXPECT_EQ(run.code, 0);
  // rfind at position 0 tests that stdout starts with the usage line.
  EXPECT_EQ(run.out.rfind("usage: demo_windowed [--data DIR] [--calm]\n", 0), 0u) << run.out;

  run = program_run::run((env + TOLVEK_DEMO_WINDOWED).c_str(), dir, "--fullscreen");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "demo_windowed: unknown argument '--fullscreen' (demo_windowed --help lists the "
            "options)\n");

  // The dummy video driver lets the program start without a real display, so it reaches the data
  // search and fails there with exit 1.
  run = program_run::run((env + "SDL_VIDEODRIVER=dummy " + TOLVEK_DEMO_WINDOWED).c_str(), dir, "");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.rfind("demo_windowed: no complete data tree in " + dir.string() + "/data, ", 0),
            0u)
      << run.err;
  // The whole failure is one line on stderr.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

  // This part runs only when the generated test tree exists. A symlink puts the tree at the HOME
  // fallback place, so demo_render must find it without any ./data.
  if (fs::is_directory(TOLVEK_TEST_TREE)) {
    fs::create_directories(dir / ".local/share/tolvek");
    fs::create_directory_symlink(TOLVEK_TEST_TREE, dir / ".local/share/tolvek/data");
    run = program_run::run((env + TOLVEK_DEMO_RENDER).c_str(), dir, "--fps 1 --at 2 -o f.png");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "f.png"));
  }
  fs::remove_all(dir);
}

}  // namespace
