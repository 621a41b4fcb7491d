// demo_windowed (installed as tolvek): the show with the windowed display layer, in a window
// that comes back as it was left.
#include "driver/demo_main.h"
#include "driver/show_options.h"
#include "platform/window_settings.h"
#include "platform/windowed/display_windowed.h"

int main(int argc, char** argv) {
  const ShowPaths paths = show_command_line(
      argc, argv,
      "Plays tolvek, a 243-second audio-visual show, in a window; keys 1, 2 and 4 zoom it.");
  windowed::remember_window_in(window_settings_path());
  return demo_main(windowed::display_layer, paths);
}
