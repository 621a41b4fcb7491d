// demo_windowed: the show with the windowed display layer.
#include "driver/demo_main.h"
#include "platform/windowed/display_windowed.h"

int main() { return demo_main(windowed::display_layer); }
