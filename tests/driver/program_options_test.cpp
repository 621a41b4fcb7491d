// The programs' command line, as a person types it: --help, and one line for a wrong argument.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/tools/program_run.h"

namespace {

// Each wrong argument must give exit 1, nothing on stdout and a single stderr line. "--calm extra"
// shows that a valid option does not excuse a stray word after it.
TEST(ProgramOptions, WrongArgumentsEndWithOneLineAndStatusOne) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("tolvek_options_" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  for (const char* args : {"--frobnicate", "--calm extra", "-calm"}) {
    const program_run::Run run = program_run::run(TOLVEK_DEMO_WINDOWED, scratch, args);
    EXPECT_EQ(run.code, 1) << args;
    EXPECT_EQ(run.out, "") << args;
    EXPECT_NE(run.err.find("demo_windowed: unknown argument '"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  const program_run::Run help = program_run::run(TOLVEK_DEMO_WINDOWED, scratch, "--help");
  EXPECT_EQ(help.code, 0);
  // The help text must list the --calm option.
  EXPECT_NE(help.out.find("usage: demo_windowed [--calm]"), std::string::npos) << help.out;
  std::filesystem::remove_all(scratch);
}

}  // namespace
