// The show in a web page: in real time with its music (web_live.h), or on the fixed-step clock of
// demo_render, so that `?at=T` draws the very frame `demo_render --at T` writes.
//
//   (nothing)                         the show in real time, from the viewer's click
//   ?at=T[,T2,...][&fps=F][&seed=S]   the frame at demo time T after every earlier step k/fps;
//                                     several times are played in one run, each shown on the
//                                     canvas as it is reached (all but the last on the step grid)
//   ?bench[&fps=F]                    demo_render --bench's table of frame times per block
//   &calm                             the frames pass the flash limiter, as under --calm
//
// The page (platform/web/page.js) fetches the data files this program lists before it starts
// it with the query, shows standard output and error, and learns of each frame drawn.
#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "driver/demo_main.h"
#include "driver/hand_on.h"
#include "driver/manifest.h"
#include "driver/render_show.h"
#include "driver/startup.h"
#include "platform/windowed/display_windowed.h"
#include "tools/render/render_bench.h"
#include "tools/web/web_live.h"

namespace {

// How long one turn of the page's loop plays steps before the browser gets its turn back.
constexpr double SLICE_MS = 25;

struct Query {
  std::vector<double> times;  // ascending
  bool bench = false;
  bool calm = false;
  int fps = RENDER_DEFAULT_FPS;
  uint32_t seed = RENDER_DEFAULT_SEED;
};

[[noreturn]] void fail(const std::string& line) {
  std::fprintf(stderr, "tolvek: %s\n", line.c_str());
  std::exit(1);
}

double number(const std::string& key, const std::string& text, double low, double high) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !(value >= low && value < high)) {
    std::ostringstream range;
    range << key << "=" << text << ": not a number in [" << low << ", " << high << ")";
    fail(range.str());
  }
  return value;
}

double whole_number(const std::string& key, const std::string& text, double low, double high) {
  const double value = number(key, text, low, high);
  if (value != std::floor(value)) fail(key + "=" + text + ": not a whole number");
  return value;
}

// key=value pairs joined by '&', as the page's address has them after the '?'.
Query parse(const std::string& text) {
  Query query;
  std::istringstream pairs(text);
  std::string pair;
  while (std::getline(pairs, pair, '&')) {
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    const std::string key = pair.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
    if (key == "at") {
      std::istringstream times(value);
      std::string time;
      while (std::getline(times, time, ',')) query.times.push_back(number(key, time, 0, 243));
      if (query.times.empty()) fail("at: give one time or more, at=T1,T2,...");
    } else if (key == "fps") {
      query.fps = static_cast<int>(whole_number(key, value, 1, 1001));
    } else if (key == "seed") {
      query.seed = static_cast<uint32_t>(whole_number(key, value, 0, 4294967296.0));
    } else if (key == "bench") {
      query.bench = true;
    } else if (key == "calm") {
      query.calm = true;
    } else {
      fail("unknown setting '" + key + "' in the address (at, fps, seed, bench, calm)");
    }
  }
  if (query.bench && !query.times.empty()) fail("choose one of at and bench");
  const std::string problem = series_problem(query.times, query.fps);
  if (!problem.empty()) fail("at: " + problem);
  return query;
}

// The page's hooks: a frame at `time` is on the canvas; the run is over.
EM_JS(void, page_frame_shown, (double time), {
  if (Module['onFrameShown']) Module['onFrameShown'](time);
});

FrameSeries series;

// Each step hands its frame on into screen_image; the canvas shows it.
void present() { windowed::display_layer.present_frame(screen_image.pixels); }

// Plays the series for one slice; each wanted frame is shown and announced as it is reached.
// Ends the program after the last one.
void play_slice() {
  const double until = emscripten_get_now() + SLICE_MS;
  while (!series_done(series) && emscripten_get_now() < until) {
    const int wanted = series_step(series);
    if (wanted < 0) continue;
    present();
    page_frame_shown(series.times[wanted]);
  }
  if (series_done(series)) std::exit(0);  // ends the run though the page's loop still runs
  present();  // how far the run has come
}

}  // namespace

// The data files the page must fetch before starting, one path under the data folder a line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_data_files() {
  static std::string list;
  list.clear();
  for (const ManifestEntry& entry : manifest_entries()) list += std::string(entry.path) + "\n";
  return list.c_str();
}

// argv[1] is the page address's query without the '?'.
int main(int argc, char** argv) {
  const Query query = parse(argc > 1 ? argv[1] : "");
  if (!query.bench && query.times.empty()) live_run();
  render_start_on(windowed::display_layer, DATA_ROOT, query.seed, false);
  if (query.calm) calm_start();
  if (query.bench) {
    render_bench(FrameRange{0, SHOW_LENGTH, query.fps}, false);
    return 0;
  }
  series = FrameSeries{query.times, query.fps};
  emscripten_set_main_loop(play_slice, 0, true);
}
