#include "core/error_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string received;

void record(const char* caption, const char* text, const char* subject) {
  received = std::string(caption) + "|" + text + "|" + (subject != nullptr ? subject : "-");
}

// Reports reach the installed reporter whole; uninstalling brings back the line on standard
// error, which keeps one line per report.
TEST(ErrorReport, GoesToTheInstalledReporterThenBackToOneLine) {
  error_report_install(record);
  report_error("Error", "Failed to open avi stream\n");
  EXPECT_EQ(received, "Error|Failed to open avi stream\n|-");
  report_error("Error", "File not found", "data/music/final.mp3");
  EXPECT_EQ(received, "Error|File not found|data/music/final.mp3");

  error_report_install(nullptr);
  received.clear();
  testing::internal::CaptureStderr();
  report_error("Error", "two\nlines\r\n\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: two lines\n");
  EXPECT_TRUE(received.empty());
}

}  // namespace
