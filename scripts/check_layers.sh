#!/usr/bin/env bash
# Checks that the source folders include one way down (README, Layout): each folder may include
# only itself and the folders listed for it, and only platform/ includes SDL. Prints one line per
# wrong-way include and exits 1 when there is any. Usage: check_layers.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"

declare -A allowed=(
  [core]=""
  [raster]="core"
  [geometry]="core raster"
  [image]="core raster geometry"
  [effects]="core raster geometry image"
  [script]="core raster geometry image effects"
  [platform]="core"
  [driver]="core raster geometry image effects script platform"
  [tools]="core raster geometry image effects script platform driver"
)

faults=0
for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS=: read -r file line text; do
    target="$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*/\1/p' <<<"$text")"
    [ -n "$target" ] || continue
    [ "$target" = "$folder" ] && continue
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "${file#"$root"/}:$line: $folder/ may not include $target/ (${text#*#include })"
      faults=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '#[[:space:]]*include[[:space:]]*"' \
             "$root/$folder" || true)
  if [ "$folder" != platform ]; then
    while IFS=: read -r file line text; do
      echo "${file#"$root"/}:$line: only platform/ includes SDL"
      faults=1
    done < <(grep -rn --include='*.h' --include='*.cpp' '#[[:space:]]*include[[:space:]]*<SDL' \
               "$root/$folder" || true)
  fi
done
exit "$faults"
