#!/usr/bin/env bash
# The include check on small trees: the downward includes pass, and each wrong-way include
# fails with a line naming the file. Usage: check_layers_test.sh CHECK_SCRIPT
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

# Writes FILE (under the tree) holding one include line.
put() {
  mkdir -p "$(dirname "$tree/$1")"
  printf '#pragma once\n%s\n' "$2" >"$tree/$1"
}

put core/image.h '#include <cstdint>'
put raster/line.h '#include "core/image.h"'
put image/grid.h '#include "geometry/mesh.h"'
put geometry/mesh.h '#include "raster/line.h"'
put platform/clock.cpp '#include <SDL.h>'
put driver/main.cpp '#include "platform/clock.h"'
put tools/render/main.cpp '#include "driver/main.h"'
if ! out="$("$check" "$tree")"; then
  echo "FAIL: a tree that includes only downward was refused: $out"
  exit 1
fi

status=0
while IFS='|' read -r file include; do
  put "$file" "$include"
  if out="$("$check" "$tree")" || [[ "$out" != "$file:2: "* ]]; then
    echo "FAIL: $file with $include: got '$out'"
    status=1
  fi
  rm "$tree/$file"
done <<'CASES'
raster/triangle.h|#include "image/gtex.h"
geometry/pipeline.h|#include "image/gtex.h"
core/clock.h|#include "platform/demo_clock.h"
image/video.cpp|#include "platform/message_box.h"
platform/present.h|#include "image/gtex.h"
script/scene.cpp|#include "driver/startup.h"
driver/loop.cpp|#include "tools/render/render_video.h"
image/box.cpp|#include <SDL.h>
CASES
exit "$status"
