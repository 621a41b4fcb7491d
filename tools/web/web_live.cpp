#include "tools/web/web_live.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "driver/demo_main.h"
#include "driver/hand_on.h"
#include "driver/startup.h"
#include "platform/demo_clock.h"
#include "platform/music.h"
#include "platform/windowed/display_windowed.h"
#include "script/timeline.h"
#include "tools/render/render_bench.h"

namespace {

// The page's hooks: the intro picture is up; the first frame of the show is on the canvas.
EM_JS(void, page_show_ready, (), {
  if (Module['onShowReady']) Module['onShowReady']();
});
EM_JS(void, page_first_frame, (), {
  if (Module['onFirstFrame']) Module['onFirstFrame']();
});

// How long each pass took, in ms, for every block that drew in it.
std::vector<std::vector<double>> pass_times;
bool first_frame_shown = false;

// The page's own timing of the show, one line per block, printed when the show ends.
void print_pass_times() {
  const auto blocks = timeline_blocks();
  std::printf("frame times per block in this browser (ms): block, frames, median, p99, worst\n");
  for (size_t b = 0; b < blocks.size(); ++b) {
    std::vector<double>& sorted = pass_times[b];
    if (sorted.empty()) continue;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%d %zu %.3f %.3f %.3f %s\n", blocks[b].number, sorted.size(),
                percentile(sorted, 0.5), percentile(sorted, 0.99), sorted.back(), blocks[b].name);
  }
  std::fflush(stdout);
}

// One pass of the frame loop for one of the browser's frames; the pass at or past the end of the
// show ends it.
void live_pass() {
  const double start = emscripten_get_now();
  run_frame_pass(windowed::display_layer);
  const double ms = emscripten_get_now() - start;
  const auto blocks = timeline_blocks();
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (block_holds(blocks[b], demo_clock.time)) pass_times[b].push_back(ms);
  }
  if (!first_frame_shown) {
    first_frame_shown = true;
    page_first_frame();
  }
  if (demo_clock.time >= SHOW_LENGTH) quit_sequence();
}

}  // namespace

void live_run() {
  // The calendar time seeds everything random, as in the desktop programs.
  const auto seed = static_cast<uint32_t>(std::time(nullptr));
  if (!show_start(windowed::display_layer, DATA_ROOT, seed)) std::exit(1);
  page_show_ready();
  emscripten_exit_with_live_runtime();
}

// The viewer's click: calm mode when asked for, the music and the clock, then the frame loop on
// the browser's frames. The page has made its audio context on the click.
extern "C" EMSCRIPTEN_KEEPALIVE void page_start_show(int calm) {
  if (calm != 0) calm_start();
  pass_times.assign(timeline_blocks().size(), {});
  std::atexit(print_pass_times);
  show_begin(DATA_ROOT);
  // The first frame at once, the next ones on the browser's frames.
  live_pass();
  emscripten_set_main_loop(live_pass, 0, false);
}

// The browser did not start the sound output after the click: the run ends as the programs do
// when the sound device cannot be opened.
extern "C" EMSCRIPTEN_KEEPALIVE void page_sound_refused() {
  music_fail("sound library", std::string(music_error_text(SOUND_ERR_INIT)) + "\n");
}

extern "C" EMSCRIPTEN_KEEPALIVE double page_demo_time() { return demo_clock.time; }

// The warning the page's start screen shows, as the programs print it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_flash_warning() { return FLASH_WARNING; }

// The music file the page decodes before the click, as sound_stream_open_file will name it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_music_file() {
  static const std::string path = std::string(DATA_ROOT) + "/" + MUSIC_FILE;
  return path.c_str();
}
