#!/usr/bin/env bash
# The checked pass: everything built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/, the whole test suite run there, then the whole show played at 10 frames a
# second through demo_render. Any report ends its process with an error and fails the pass.
source "$(dirname "$0")/setup.sh"

dir="$TOLVEK_ROOT/build-sanitize"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$TOLVEK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEK_SANITIZE=ON
fi
cmake --build "$dir" --parallel "$(nproc)"

export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$TOLVEK_ROOT/scripts/lsan_suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The program test under Xvfb is left out here: it holds the programs to real-time frame rates
# and timed still frames, which an instrumented build on a busy machine cannot keep (the
# programs still run instrumented in the bad-data catalogue, and the whole show below).
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" -E '^programs_under_xvfb$'


echo "tolvek: the whole show at 10 frames a second under the sanitizers"
"$dir/tools/demo_render" --data "$dir/test_tree/data" --fps 10 --bench
