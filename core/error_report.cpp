/*
 * Forwards each report to one installed reporter, which starts as write_error_line and returns to
 * it when null is installed.
 */
#include "core/error_report.h"

#include <cstdio>
#include <string>

namespace {
ErrorReporter installed = write_error_line;
}

void report_error(const char* caption, const char* text, const char* subject) {
  installed(caption, text, subject);
}

void error_report_install(ErrorReporter reporter) {
  installed = reporter != nullptr ? reporter : write_error_line;
}

void write_error_line(const char* caption, const char* text, const char* subject) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s: %s\n", subject != nullptr ? subject : caption, line.c_str());
}
