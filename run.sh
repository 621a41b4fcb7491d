#!/usr/bin/env bash
# Builds tolvek and runs the show.
source "$(dirname "$0")/scripts/setup.sh"
tolvek_install_packages
tolvek_build
echo "tolvek: the build is ready, but the show is not playable yet: its programs are still being written."
