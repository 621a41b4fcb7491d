// Error message boxes for failures the show reports to the person watching it.
#pragma once

// Shows a modal box with the error icon, `caption` as its title and `text` as its message,
// and returns when it is dismissed. Where no display can show one (SDL's video not
// initialised, as under the tests, or the box failing) the same message goes to standard
// error as one line, "caption: text", without the text's trailing line breaks.
void show_error_box(const char* caption, const char* text);
