/*
 * Turns the show programs' arguments into ShowOptions and then into the paths of a run.
 * show_options_parse stops at the first wrong argument, leaving its reason in the result;
 * show_command_line acts on the parse in a fixed order: the error, then --help, then calm mode,
 * then the data search, and last the folder for the timing log.
 */
#include "driver/show_options.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "driver/hand_on.h"

ShowOptions show_options_parse(int argc, const char* const* argv) {
  ShowOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--calm") {
      options.calm = true;
    } else if (option == "--data") {
      // A missing or empty folder after --data is an error, so an empty word cannot silently mean
      // searching the usual places.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        options.error = "--data needs a folder";
        return options;
      }
      // Takes the next word whatever it is, so "--data --calm" uses "--calm" as the folder.
      options.data = argv[++i];
    } else {
      options.error = "unknown argument '" + option + "'";
      return options;
    }
  }
  return options;
}

std::string show_usage(const std::string& program, const char* what) {
  return "usage: " + program + " [--data DIR] [--calm]\n" + what +
         "\n"
         "\n"
         "  --data DIR  the data tree to play (default: the first complete one of ./data,\n"
         "              $XDG_DATA_HOME/tolvek/data, each of $XDG_DATA_DIRS plus\n"
         "              tolvek/data, and share/tolvek/data of the install prefix)\n"
         "  --calm      limits flashing: a frame that would make more than 3 flashes within\n"
         "              one second is blended towards the frame before it\n"
         "  --help      this text\n"
         "\n"
         "Escape or closing the window ends the show; Space or Up records a time mark;\n"
         "Alt+Enter or F11 toggles full screen. The clock figures and the time marks go to\n"
         "tvtimer.txt: in $XDG_STATE_HOME/tolvek/ (~/.local/state/tolvek/) for an installed\n"
         "copy, beside the data folder for one run from its build tree.\n";
}

ShowPaths show_command_line(int argc, const char* const* argv, const char* what) {
  // The name printed in messages is the last path part of argv[0], or "tolvek" when argc is 0.
  const std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "tolvek";
  const ShowOptions options = show_options_parse(argc, argv);
  // A wrong argument wins over --help even when --help comes first, because parsing stops only at
  // the error and help is acted on afterwards.
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", program.c_str(),
                 options.error.c_str(), program.c_str());
    std::exit(1);
  }
  if (options.help) {
    std::fputs(show_usage(program, what).c_str(), stdout);
    std::exit(0);
  }
  if (options.calm) calm_start();
  ShowPaths paths = show_paths(options.data, data_environment());
  if (!paths.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), paths.error.c_str());
    std::exit(1);
  }
  // An installed copy's state folder may not exist yet; a failure here is told when the log
  // is written.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(paths.timing_log).parent_path(),
                                      ignored);
  return paths;
}
