// demo_fullscreen: the show with the fullscreen display layer.
#include "driver/demo_main.h"
#include "driver/show_options.h"
#include "platform/fullscreen/display_fullscreen.h"

int main(int argc, char** argv) {
  const ShowPaths paths =
      show_command_line(argc, argv, "Plays tolvek, a 243-second audio-visual show, full screen.");
  return demo_main(fullscreen::display_layer, paths);
}
