#!/usr/bin/env bash
# Builds tolvek and runs its whole test suite, then the checked passes: the suite and the whole
# show again under AddressSanitizer and UndefinedBehaviorSanitizer, each loader's fuzz target
# for a few seconds on its corpus, the browser build's frames against the native ones, and the
# live page in headless Chromium.
source "$(dirname "$0")/scripts/setup.sh"
tolvek_install_packages
tolvek_build
ctest --test-dir "$TOLVEK_BUILD" --output-on-failure --parallel "$(nproc)"
"$TOLVEK_ROOT/scripts/sanitize.sh"
"$TOLVEK_ROOT/scripts/fuzz.sh" 5
# The browser build's frames and the live page a viewer watches; skipped (status 77) only where
# emscripten or Chromium cannot be installed.
"$TOLVEK_ROOT/scripts/web.sh" check || [ $? -eq 77 ]
