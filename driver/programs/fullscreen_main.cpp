// demo_fullscreen: the show with the fullscreen display layer.
#include "driver/demo_main.h"
#include "platform/fullscreen/display_fullscreen.h"

int main() { return demo_main(fullscreen::display_layer); }
