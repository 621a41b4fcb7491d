// The page has no modal boxes: a report is the line on standard error, which the page shows
// above the picture.
#include "core/error_report.h"
#include "platform/message_box.h"

void show_error_box(const char* caption, const char* text, const char* subject) {
  write_error_line(caption, text, subject);
}
