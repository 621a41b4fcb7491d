#!/usr/bin/env bash
# Builds tolvek and runs its whole test suite, then the checked passes: the suite and the whole
# show again under AddressSanitizer and UndefinedBehaviorSanitizer, and each loader's fuzz
# target for a few seconds on its corpus.
source "$(dirname "$0")/scripts/setup.sh"
tolvek_install_packages
tolvek_build
ctest --test-dir "$TOLVEK_BUILD" --output-on-failure --parallel "$(nproc)"
"$TOLVEK_ROOT/scripts/sanitize.sh"
"$TOLVEK_ROOT/scripts/fuzz.sh" 5
