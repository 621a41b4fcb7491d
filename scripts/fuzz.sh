#!/usr/bin/env bash
# Builds the loaders' fuzz targets with clang in build-fuzz/ and runs each for SECONDS on its
# corpus, seeded from a data tree made by demo_assets, the shared public test data and the
# inputs kept in fuzz/regressions/. A crash stops the run with the input saved beside the corpus.
# Usage: scripts/fuzz.sh SECONDS [TARGET ...]    targets: png mesh video mp3 (default: all)
source "$(dirname "$0")/setup.sh"

seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET ...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(png mesh video mp3)

dir="$TOLVEK_ROOT/build-fuzz"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$TOLVEK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTOLVEK_FUZZ=ON
fi
cmake --build "$dir" --parallel "$(nproc)"

# Seeds: the kit's files of each kind (the clip and the music cut short: the fuzzers work on
# inputs of at most 64 KiB), and the public test files.
tree="$TOLVEK_BUILD/test_tree/data"
[ -d "$tree" ] || "$TOLVEK_BUILD/tools/demo_assets" "$tree" >/dev/null
testdata="$TOLVEK_ROOT/../shared/testdata"
seed() {
  local target=$1 corpus=$dir/corpus/$1
  mkdir -p "$corpus"
  case $target in
    png) cp -n "$tree"/textures/*.png "$tree"/spritebuffer/light.png "$testdata"/pngsuite/*.png \
           "$corpus"/ ;;
    mesh) cp -n "$tree"/3d/*.asc "$testdata"/asc/*.asc "$corpus"/ ;;
    video) head -c 65536 "$tree/forest.avi" >"$corpus/forest_head.avi" ;;
    mp3) head -c 16384 "$tree/music/final.mp3" >"$corpus/final_head.mp3" ;;
  esac
  if [ -d "$TOLVEK_ROOT/fuzz/regressions/$target" ]; then
    cp -n "$TOLVEK_ROOT/fuzz/regressions/$target"/* "$corpus"/
  fi
}

for target in "${targets[@]}"; do
  seed "$target"
  mkdir -p "$dir/crashes/$target"
  echo "tolvek: fuzzing $target for $seconds s"
  "$dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/$target/" "$dir/corpus/$target" 2>"$dir/$target.log" ||
    { tail -n 40 "$dir/$target.log"; echo "tolvek: ${target}_fuzz failed" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec' "$dir/$target.log" |
    sed "s/^/  $target: /"
done
