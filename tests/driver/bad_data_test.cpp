// A catalogue of bad data, tried on the real programs: every file of the manifest in turn
// missing, empty, cut in half, of the wrong kind and of the wrong size, and a few damaged
// insides. Each ends with status 1 and one line on standard error that names the file, or,
// where the show can go on (a clip that cannot be decoded shows black), with a drawn frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/manifest.h"
#include "tests/image/png_fixture.h"
#include "tests/image/video_fixture.h"
#include "tests/tools/program_run.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { Missing, Empty, Truncated, WrongKind, WrongSize };

const char* name_of(Damage damage) {
  switch (damage) {
    case Damage::Missing:
      return "Missing";
    case Damage::Empty:
      return "Empty";
    case Damage::Truncated:
      return "Truncated";
    case Damage::WrongKind:
      return "WrongKind";
    case Damage::WrongSize:
      return "WrongSize";
  }
  return "";
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One copy of the generated tree per test; each case damages one file and puts it back after.
class BadDataTree : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree";
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // parameterised names hold a slash
    scratch_ = fs::temp_directory_path() / ("tolvek_bad_" + std::to_string(getpid()) + "_" + test);
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    fs::copy(TOLVEK_TEST_TREE, scratch_ / "data", fs::copy_options::recursive);
    const png_fixture::Layout big = {"big", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 600, 400};
    ASSERT_TRUE(png_fixture::write_png((scratch_ / "big.png").string(), big));
    const video_fixture::Clip small = {"small", video_fixture::Codec::mjpeg, 128, 72, 10, 5};
    ASSERT_TRUE(video_fixture::write_clip((scratch_ / "small.avi").string(), small));
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // demo_render at a time inside the clip's scene, after a few frames of history.
  program_run::Run render(const char* at = "66") {
    return program_run::run(TOLVEK_DEMO_RENDER, scratch_,
                            "--data " + (scratch_ / "data").string() + " --fps 1 --at " + at +
                                " -o " + (scratch_ / "frame.png").string());
  }

  // The windowed program with SDL's headless video and audio, from the tree's folder.
  program_run::Run play() {
    const std::string program = "cd " + scratch_.string() +
                                " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                TOLVEK_DEMO_WINDOWED;
    return program_run::run(program.c_str(), scratch_, "");
  }

  // Expects status 1 and one line on standard error naming `path`.
  static void expect_refused(const program_run::Run& run, const std::string& path) {
    EXPECT_EQ(run.code, 1) << path;
    EXPECT_NE(run.err.find(path), std::string::npos) << path << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }

  fs::path scratch_;
};

class BadData : public BadDataTree, public testing::WithParamInterface<Damage> {
 protected:
  // The bytes `damage` leaves in place of `entry`'s file; false when it does not apply.
  bool damaged(const ManifestEntry& entry, Damage damage, const std::string& good,
               std::string& bad) {
    switch (damage) {
      case Damage::Missing:
      case Damage::Empty:
        bad.clear();
        return true;
      case Damage::Truncated:
        bad = good.substr(0, good.size() / 2);
        return true;
      case Damage::WrongKind:
        bad = program_run::slurp(scratch_ / (entry.kind == AssetKind::Picture
                                                 ? "data/3d/sphere.asc"
                                                 : "data/textures/blue.png"));
        return true;
      case Damage::WrongSize:
        return wrong_size(entry, good, bad);
    }
    return false;
  }

  bool wrong_size(const ManifestEntry& entry, const std::string& good, std::string& bad) {
    switch (entry.kind) {
      case AssetKind::Picture:
        if (entry.rule == SizeRule::Any) return false;
        bad = program_run::slurp(scratch_ / "big.png");
        return true;
      case AssetKind::Video:
        bad = program_run::slurp(scratch_ / "small.avi");
        return true;
      case AssetKind::Mesh: {
        // More vertices than the mesh record holds.
        bad = good;
        const size_t at = bad.find("Vertices: ");
        const size_t end = bad.find_first_of(" \t", at + 10);
        bad.replace(at + 10, end - at - 10, "5000");
        return true;
      }
      case AssetKind::Music:
        return false;
    }
    return false;
  }
};

// What is expected of a damaged file: refused with its name, or played on.
bool shows_go_on(const ManifestEntry& entry, Damage damage) {
  // A cut clip plays what it has; the renderer never opens the music.
  return damage == Damage::Truncated &&
         (entry.kind == AssetKind::Video || entry.kind == AssetKind::Music);
}

TEST_P(BadData, EveryFileOfTheManifestIsRefusedByNameOrPlaysOn) {
  const Damage damage = GetParam();
  int tried = 0;
  for (const ManifestEntry& entry : manifest_entries()) {
    const fs::path file = scratch_ / "data" / entry.path;
    const std::string good = program_run::slurp(file);
    std::string bad;
    if (!damaged(entry, damage, good, bad)) continue;
    if (damage == Damage::Missing) {
      fs::remove(file);
    } else {
      write_file(file, bad);
    }
    const program_run::Run run = render();
    write_file(file, good);
    ++tried;
    if (shows_go_on(entry, damage)) {
      EXPECT_EQ(run.code, 0) << entry.path << ": " << run.err;
      continue;
    }
    expect_refused(run, entry.path);
  }
  EXPECT_GT(tried, 60);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadData,
                         testing::Values(Damage::Missing, Damage::Empty, Damage::Truncated,
                                         Damage::WrongKind, Damage::WrongSize),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return name_of(info.param);
                         });

// Damage behind sound headers: a broken chunk inside a picture of the right size, a mangled
// vertex, a clip overwritten in its middle, music whose frames are noise.
TEST_F(BadDataTree, DamageInsideAFileIsFoundWhereItIsRead) {
  const fs::path picture = scratch_ / "data/images/emergency.png";
  std::string bytes = program_run::slurp(picture);
  const size_t data = bytes.find("IDAT") + 4;
  for (size_t i = data + 100; i < data + 140; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  write_file(picture, bytes);
  expect_refused(render(), "images/emergency.png");
  fs::copy_file(fs::path(TOLVEK_TEST_TREE) / "images/emergency.png", picture,
                fs::copy_options::overwrite_existing);

  const fs::path mesh = scratch_ / "data/3d/donut2.asc";
  bytes = program_run::slurp(mesh);
  const size_t vertex = bytes.find("X:", bytes.size() / 3);
  bytes.replace(vertex, 3, "X:?");
  write_file(mesh, bytes);
  expect_refused(render(), "3d/donut2.asc");
  fs::copy_file(fs::path(TOLVEK_TEST_TREE) / "3d/donut2.asc", mesh,
                fs::copy_options::overwrite_existing);

  // The clip's frames are garbage from its middle on: the show goes on through its scene.
  const fs::path clip = scratch_ / "data/forest.avi";
  bytes = program_run::slurp(clip);
  std::fill(bytes.begin() + bytes.size() / 2, bytes.end(), '\xA5');
  write_file(clip, bytes);
  for (const char* at : {"66", "72", "80"}) {
    const program_run::Run run = render(at);
    EXPECT_EQ(run.code, 0) << at << ": " << run.err;
  }

  // The music is opened by the programs only: the windowed program names it and stops.
  const fs::path music = scratch_ / "data/music/final.mp3";
  bytes = program_run::slurp(music).substr(0, 200) + std::string(20000, '\x5A');
  write_file(music, bytes);
  expect_refused(play(), "music/final.mp3");
}

}  // namespace
