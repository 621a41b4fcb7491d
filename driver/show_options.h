// The command line of the two show programs: --data DIR, --calm and --help, nothing else.
#pragma once

#include <string>

#include "driver/data_search.h"

struct ShowOptions {
  std::string data;   // --data DIR; empty: search the usual places
  bool calm = false;  // --calm: frames pass the flash limiter
  bool help = false;  // --help or -h
  std::string error;  // one line when the command line is wrong
};

ShowOptions show_options_parse(int argc, const char* const* argv);

// The --help text of `program` (its name as started); `what` is the line saying what it shows.
std::string show_usage(const std::string& program, const char* what);

// What a program does with its command line before the show: prints the usage and ends with
// code 0 for --help; ends with one line on standard error and code 1 for a wrong argument or
// when no data tree is found; otherwise turns calm mode on for --calm and returns where the run
// reads and writes.
ShowPaths show_command_line(int argc, const char* const* argv, const char* what);
