# Sourced by run.sh and test.sh: installs the Debian packages the build needs (only those
# missing), then configures and builds incrementally into build/.
set -euo pipefail

TOLVEK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TOLVEK_BUILD="$TOLVEK_ROOT/build"

tolvek_packages=(
  g++ cmake ninja-build pkg-config        # toolchain
  libpng-dev                              # picture loading
  libsdl2-dev                             # display, window, sound output
  libmpg123-dev                           # music decoding
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev  # video clip
  libswresample-dev                       # demo_render: the music of a video capture
  libfreetype-dev fonts-dejavu-core libmp3lame-dev             # demo_assets: text, music
  libgtest-dev libgmock-dev               # demo_tests
  libbenchmark-dev libpixman-1-dev        # demo_bench and its peers
  xvfb xdotool imagemagick x11-utils      # tests that start the programs in a real X server
  clang                                   # the fuzz targets (libFuzzer)
  dpkg-dev lintian file man-db            # the Debian package (dpkg-shlibdeps) and its checks
  desktop-file-utils appstream            # validators of the menu entry and the metainfo
)

# Installs the packages named (default: tolvek_packages) that are missing.
tolvek_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -gt 0 ] || wanted=("${tolvek_packages[@]}")
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "tolvek: missing Debian packages: ${missing[*]}; run as root or install sudo" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "tolvek: installing ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Builds the given targets, or everything without any.
tolvek_build() {
  if [ ! -f "$TOLVEK_BUILD/CMakeCache.txt" ]; then
    cmake -S "$TOLVEK_ROOT" -B "$TOLVEK_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  local targets=()
  if [ $# -gt 0 ]; then targets=(--target "$@"); fi
  cmake --build "$TOLVEK_BUILD" --parallel "$(nproc)" "${targets[@]}"
}
