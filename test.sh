#!/usr/bin/env bash
# Builds tolvek and runs its whole test suite.
source "$(dirname "$0")/scripts/setup.sh"
tolvek_install_packages
tolvek_build
ctest --test-dir "$TOLVEK_BUILD" --output-on-failure --parallel "$(nproc)"
