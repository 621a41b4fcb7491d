// demo_fullscreen: the show with the fullscreen display layer.
#include "driver/demo_main.h"
#include "driver/program_options.h"
#include "platform/fullscreen/display_fullscreen.h"

int main(int argc, char** argv) {
  read_program_options(argc, argv);
  return demo_main(fullscreen::display_layer);
}
