// Every exit of the program ends the run on the page. The page's frame loop and the wait for the
// viewer's click keep the runtime alive, and an ordinary exit would then only stop the current
// call: the loop would go on drawing with the show torn down. The link wraps exit (--wrap=exit),
// so the quit sequence, the end of the show and every failure end the run as a process ends:
// the atexit steps run, standard output is flushed, and the page hears the status.
#include <emscripten.h>

extern "C" [[noreturn]] void __wrap_exit(int status) {
  emscripten_force_exit(status);
  __builtin_unreachable();
}
