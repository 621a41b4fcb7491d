// Error message boxes for failures the show reports to the person watching it.
#pragma once

// Shows a modal box with the error icon, `caption` as its title and `text` as its message,
// and returns when it is dismissed. Where no display can show one (SDL's video not
// initialised, as under the tests, or the box failing) the same message goes to standard
// error as one line, "subject: text" (the subject is the caption unless given), with the
// text's trailing line breaks dropped and inner ones turned into spaces.
void show_error_box(const char* caption, const char* text, const char* subject = nullptr);
