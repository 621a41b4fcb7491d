// The programs' command line: --calm, or --help; anything else is a one-line error.
#pragma once

// Reads the arguments of demo_fullscreen or demo_windowed. --calm turns on the flash limiter;
// --help prints the usage and ends the process with code 0; any other argument ends it with
// one line on standard error and code 1.
void read_program_options(int argc, char** argv);
