// demo_render: any frame of the show without a desktop, on a fixed-step clock and a fixed
// random seed, so that the same arguments always give the same pictures.
#include <unistd.h>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/log.h>
}

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/data_search.h"
#include "driver/demo_main.h"
#include "driver/hand_on.h"
#include "driver/render_show.h"
#include "driver/startup.h"
#include "image/gtex_png.h"
#include "script/show_data.h"
#include "tools/render/render_bench.h"
#include "tools/render/render_flash.h"
#include "tools/render/render_sheet.h"
#include "tools/render/render_video.h"

namespace {

constexpr const char* USAGE = R"(usage: demo_render MODE [OPTIONS]
Runs the show on a fixed-step clock and draws its frames.

modes:
  --at T -o FILE.png      the frame a viewer sees at demo time T (seconds, 0 <= T < 243),
                          after every earlier frame k/fps was played
  --at T1,T2,... -o DIR   several such frames from one run, as DIR/frame_000000.png, ...;
                          each time before the last must be a whole number of frames 1/fps
  --from A --to B -o DIR  the frames at A + k/fps below B as DIR/frame_000000.png, ...
  [--from A --to B] -o FILE.mp4|FILE.mkv
                          a video of the range (default: the whole show) with the music
                          from A on: .mp4 is H.264 and AAC, for players and video sites;
                          .mkv is lossless FFV1 and FLAC, for editing. A progress bar runs
                          on a terminal; Ctrl+C stops and keeps what was written (status 130)
  --sheet FILE.png        a contact sheet: one frame of each block's main content, or
                          with --every S one frame every S seconds of the show (S >= 0.5)
  --bench [--csv]         frame times per block over the whole show, or --from/--to
  --flash-report          the seconds of the whole show, or --from/--to, that hold more than
                          3 flashes (WCAG 2.x general and red flashes over at least a quarter
                          of the picture), and a verdict

options:
  --calm                  frames pass the flash limiter of the programs' --calm
  --data DIR              the data tree (default: the first complete one of ./data,
                          $XDG_DATA_HOME/tolvek/data, each of $XDG_DATA_DIRS plus
                          tolvek/data, and share/tolvek/data of the install prefix)
  --fps F                 frames per second of the clock, 1 to 1000 (default: 60)
  --seed N                seed of the random generator (default: 1)
  --scale K               video only: each pixel becomes a K x K block, K = 1 to 4 (default: 1)
  --plain-decoders        decode the clip with FFmpeg's plain C code instead of its SIMD
                          versions, as the browser build does (scripts/web.sh check)
  --verbose               print the start-up traces
  --help                  this text
)";

// The has_ flags record which options were given, since a default value alone cannot tell; check
// uses them to reject options that belong to another mode.
struct Arguments {
  std::string data;    // empty: searched
  std::string output;  // -o
  std::string sheet;
  std::vector<double> at;
  double every = 0;  // --every: the sheet's step in seconds, 0 for one frame per block
  double from = 0;
  double to = SHOW_LENGTH;
  bool has_at = false, has_from = false, has_to = false, has_sheet = false, has_every = false;
  bool bench = false, csv = false, verbose = false, flash_report = false, calm = false;
  bool plain_decoders = false;
  int fps = RENDER_DEFAULT_FPS;
  int scale = 0;  // 0: not given
  uint32_t seed = RENDER_DEFAULT_SEED;
};

// Prints one line and exits with status 1; being noreturn lets callers use it where a value is
// otherwise required.
[[noreturn]] void fail(const std::string& line) {
  std::fprintf(stderr, "demo_render: %s\n", line.c_str());
  std::exit(1);
}

// strtod must use the whole text, raise no range error and give a finite value, so "1.5s", an
// empty text and "inf" all fail.
double parse_seconds(const char* option, const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value)) {
    fail(std::string(option) + ": '" + text + "' is not a number of seconds");
  }
  return value;
}

// Base 10, the whole text, and within [low, high]: --fps 0 fails, naming the range 1 to 1000.
long parse_integer(const char* option, const char* text, long low, long high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < low || value > high) {
    fail(std::string(option) + ": '" + text + "' is not a whole number from " +
         std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

// Options are read left to right; a repeated option overwrites the earlier value, except --at,
// whose times accumulate.
Arguments parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Takes the next argument as this option's value and moves i past it, failing when the option
    // is the last argument.
    const auto value = [&]() -> const char* {
      if (i + 1 >= argc) fail(option + " needs a value");
      return argv[++i];
    };
    if (option == "--help" || option == "-h") {
      std::fputs(USAGE, stdout);
      std::exit(0);
    } else if (option == "--at") {
      // The times are split at commas; an empty piece between two commas is rejected by
      // parse_seconds.
      std::istringstream times(value());
      std::string time;
      while (std::getline(times, time, ',')) args.at.push_back(parse_seconds("--at", time.c_str()));
      args.has_at = true;
    } else if (option == "--from") {
      args.from = parse_seconds("--from", value());
      args.has_from = true;
    } else if (option == "--to") {
      args.to = parse_seconds("--to", value());
      args.has_to = true;
    } else if (option == "-o") {
      args.output = value();
    } else if (option == "--sheet") {
      args.sheet = value();
      args.has_sheet = true;
    } else if (option == "--every") {
      args.every = parse_seconds("--every", value());
      args.has_every = true;
    } else if (option == "--bench") {
      args.bench = true;
    } else if (option == "--flash-report") {
      args.flash_report = true;
    } else if (option == "--calm") {
      args.calm = true;
    } else if (option == "--csv") {
      args.csv = true;
    } else if (option == "--data") {
      args.data = value();
    } else if (option == "--fps") {
      args.fps = static_cast<int>(parse_integer("--fps", value(), 1, 1000));
    } else if (option == "--scale") {
      args.scale = static_cast<int>(parse_integer("--scale", value(), 1, 4));
    } else if (option == "--seed") {
      args.seed = static_cast<uint32_t>(parse_integer("--seed", value(), 0, UINT32_MAX));
    } else if (option == "--verbose") {
      args.verbose = true;
    } else if (option == "--plain-decoders") {
      args.plain_decoders = true;
    } else {
      fail("unknown argument '" + option + "' (demo_render --help lists them)");
    }
  }
  return args;
}

// -o with a range names a video file when it ends in .mp4 or .mkv, or has another extension and
// is no existing folder; otherwise a folder for PNG frames.
bool writes_video(const Arguments& args) {
  // --at never writes video, even to a .mp4 name. Otherwise "out.mp4" and "out.mkv" are videos,
  // "out.avi" counts as a video so check_video_path can reject its extension, and "frames" or an
  // existing folder named "x.d" takes PNG frames.
  if (args.has_at || args.output.empty()) return false;
  if (video_format_of(args.output) != VideoFormat::None) return true;
  return !std::filesystem::path(args.output).extension().empty() &&
         !std::filesystem::is_directory(args.output);
}

// Every rule that can be checked before the show starts, so that a run never ends in an error
// that was known at its start.
void check(const Arguments& args) {
  // Counts the modes asked for; the last term is a range written to -o, which is any -o without
  // --at. A lone --from/--to with no -o counts zero and fails.
  const int modes = args.has_at + args.has_sheet + args.bench + args.flash_report +
                    (!args.has_at && !args.output.empty());
  if (modes != 1) {
    fail("choose one of --at, --from/--to with -o, --sheet, --bench, --flash-report (see --help)");
  }
  if (args.has_at) {
    if (args.has_from || args.has_to) fail("--at takes no --from or --to");
    if (args.at.empty()) fail("--at needs a time");
    for (const double t : args.at) {
      if (t < 0 || t >= SHOW_LENGTH) fail("--at: the time must lie in [0, 243)");
    }
    const std::string problem = series_problem(args.at, args.fps);
    if (!problem.empty()) fail("--at: " + problem);
    if (args.output.empty())
      fail(args.at.size() == 1 ? "--at needs -o FILE.png" : "--at needs -o DIR");
  } else {
    // This branch also checks sheet, bench and flash-report runs; their defaults 0 and SHOW_LENGTH
    // pass.
    if (args.from < 0 || args.from >= SHOW_LENGTH) fail("--from: the time must lie in [0, 243)");
    if (args.to <= args.from || args.to > SHOW_LENGTH) {
      fail("--to: the time must lie after --from and at most at 243");
    }
  }
  if (args.csv && !args.bench) fail("--csv goes with --bench");
  if ((args.has_sheet || args.bench) && !args.output.empty())
    fail("-o goes with --at or --from/--to");
  if (args.has_sheet && (args.has_from || args.has_to)) fail("--sheet takes no --from or --to");
  if (args.has_every && !args.has_sheet) fail("--every goes with --sheet");
  if (args.has_every && (args.every < SHEET_MIN_STEP || args.every > SHOW_LENGTH)) {
    fail("--every: the step must lie in [0.5, 243] seconds");
  }
  // scale stays 0 unless --scale was given, so only an explicit --scale is tested against the
  // output.
  if (args.scale != 0 && !writes_video(args))
    fail("--scale goes with a video file (-o FILE.mp4 or FILE.mkv)");
}

// A case-sensitive comparison, so "x.PNG" does not end in ".png".
bool ends_with(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The folder of the file `path` takes new files.
void check_folder_writable(const std::string& path) {
  // A bare file name has an empty parent, which stands for the current folder.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (access(folder.c_str(), W_OK) != 0)
    fail(path + ": cannot write: " + folder.string() + ": " + std::strerror(errno));
}

// A PNG file that can be created: the name ends in .png and its folder takes new files.
void check_picture_path(const std::string& path) {
  if (!ends_with(path, ".png")) fail(path + ": the picture must be a .png file");
  check_folder_writable(path);
}

// A video file that can be written: a known extension, encoders for it, and a folder that takes
// new files.
void check_video_path(const std::string& path, VideoFormat format) {
  // Reached for names that writes_video accepted only because they have some extension.
  if (format == VideoFormat::None) {
    fail(path + ": unknown video extension '" + std::filesystem::path(path).extension().string() +
         "' (use .mp4 or .mkv, or a folder name for PNG frames)");
  }
  if (std::filesystem::is_directory(path)) fail(path + ": is a folder, not a video file");
  // Checked before the show starts, so a missing encoder fails at once rather than after a long
  // render.
  const std::string missing = video_encoders_missing(format);
  if (!missing.empty()) fail(path + ": " + missing);
  check_folder_writable(path);
}

// A folder for numbered frames: made when missing, and it must take new files.
void prepare_frame_folder(const std::string& path) {
  std::error_code error;
  // create_directories reports no error for a folder that already exists; the write check still
  // follows.
  std::filesystem::create_directories(path, error);
  if (error) fail(path + ": cannot create: " + error.message());
  if (access(path.c_str(), W_OK) != 0) fail(path + ": cannot write: " + std::strerror(errno));
}

// Frame j of a folder of numbered frames.
std::string frame_path(const std::string& folder, int j) {
  // Six zero-padded digits keep the names in frame order when sorted: frame 42 becomes
  // DIR/frame_000042.png.
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06d.png", j);
  return folder + name;
}

// Writes the picture of the frame last rendered; any failure ends the run.
void save(const std::string& path) {
  const std::string problem = gtex_save_png(path.c_str(), shown_picture());
  if (!problem.empty()) fail(problem);
}

// The range into the video file; a stop signal keeps what was written and ends with status 130.
int capture(const Arguments& args) {
  // Every failure comes back as one line of ours; FFmpeg's own log stays quiet.
  av_log_set_level(AV_LOG_QUIET);
  VideoSettings settings;
  settings.path = args.output;
  // The music is looked up in the data tree, so capture runs only after args.data is filled in.
  settings.music = args.data + "/" + MUSIC_FILE;
  settings.format = video_format_of(args.output);
  settings.width = back_image.width;
  settings.height = back_image.height;
  // Without --scale the video keeps the frames' size.
  settings.scale = args.scale == 0 ? 1 : args.scale;
  settings.fps = args.fps;
  // The music is cut from the range's start so that it lines up with the first frame.
  settings.start = args.from;
  const CaptureResult result = capture_video(FrameRange{args.from, args.to, args.fps}, settings);
  if (!result.error.empty()) fail(result.error);
  // An interrupted run is not an error: the file keeps the frames written, and the status is 130,
  // the shell's value for a stop by Ctrl+C.
  if (!result.interrupted) return 0;
  if (result.frames == 0) {
    std::fprintf(stderr, "demo_render: stopped before the first frame; nothing written\n");
  } else {
    std::fprintf(stderr, "demo_render: stopped: %s holds the first %d frames (%.2f s)\n",
                 args.output.c_str(), result.frames, result.frames / double(args.fps));
  }
  return 130;
}

}  // namespace

// Parsing, the checks of every rule and the output paths all come before the data search and
// render_start, so a wrong argument or path fails before the show is loaded.
int main(int argc, char** argv) {
  Arguments args = parse(argc, argv);
  check(args);
  const bool video = writes_video(args);
  // A sheet or a single --at time writes one PNG file; several --at times or a range write
  // numbered frames to a folder.
  const bool one_picture = args.has_sheet || args.at.size() == 1;
  if (one_picture) check_picture_path(args.has_sheet ? args.sheet : args.output);
  if (video) check_video_path(args.output, video_format_of(args.output));
  if (!video && !one_picture && !args.output.empty()) prepare_frame_folder(args.output);
  // The data tree is searched only when --data was not given.
  if (args.data.empty()) {
    const ShowPaths paths = show_paths("", data_environment());
    if (!paths.error.empty()) fail(paths.error);
    args.data = paths.data;
  }

  // The SIMD versions round a few of the clip's pixels differently from the C code.
  if (args.plain_decoders) av_force_cpu_flags(0);
  if (args.calm) calm_start();
  render_start(args.data, args.seed, args.verbose);
  if (args.has_sheet) {
    const std::string problem = render_sheet(args.sheet, args.fps, args.every);
    if (!problem.empty()) fail(problem);
    return 0;
  }
  if (video) return capture(args);
  if (args.has_at) {
    FrameSeries series{args.at, args.fps};
    while (!series_done(series)) {
      // Only steps that return a non-negative index are saved, under that index.
      const int j = series_step(series);
      if (j >= 0) save(one_picture ? args.output : frame_path(args.output, j));
    }
    return 0;
  }
  const FrameRange range{args.from, args.to, args.fps};
  if (args.bench) {
    render_bench(range, args.csv);
    return 0;
  }
  if (args.flash_report) {
    render_flash_report(range);
    return 0;
  }
  // The earlier frames are played first so that frame 0 is drawn after every earlier frame of the
  // clock.
  render_history(range);
  const int count = range_frame_count(range);
  for (int j = 0; j < count; ++j) {
    render_frame(range_time(range, j));
    save(frame_path(args.output, j));
  }
  return 0;
}
