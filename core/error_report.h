// Failures the show reports to the person watching it. The drawing code reports through here
// and never sees a window: the platform installs its message box at start-up, and until then
// (or without a display, as under the tests) a report is one line on standard error.
#pragma once

// Receives a report: `caption` titles a box, `text` is the message, `subject` names the failing
// thing on a line of text (the caption when null).
using ErrorReporter = void (*)(const char* caption, const char* text, const char* subject);

void report_error(const char* caption, const char* text, const char* subject = nullptr);

// Sends later reports to `reporter`; nullptr brings back the line on standard error.
void error_report_install(ErrorReporter reporter);

// The line on standard error, "subject: text", with the text's trailing line breaks dropped
// and inner ones turned into spaces (texts written for a box may end in "\n").
void write_error_line(const char* caption, const char* text, const char* subject);
