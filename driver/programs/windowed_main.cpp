// demo_windowed: the show with the windowed display layer, in a window that comes back as it
// was left.
#include "driver/demo_main.h"
#include "driver/program_options.h"
#include "platform/window_settings.h"
#include "platform/windowed/display_windowed.h"

int main(int argc, char** argv) {
  read_program_options(argc, argv);
  windowed::remember_window_in(window_settings_path());
  return demo_main(windowed::display_layer);
}
