# Sourced by web.sh: the libraries of the browser build (zlib, libpng, libmpg123 and an FFmpeg
# with only the AVI demuxer, the MJPEG decoder and swscale), compiled with emcc from Debian's
# own source packages into a cache folder, once. Each recipe (the packages, their builds and
# the emcc version) builds into a folder of its own under the cache, so checkouts of different recipes share the
# cache without undoing each other's builds; one build runs at a time.

web_cache="${TOLVEK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvek-web}"
web_work=""    # the recipe's folder, set by web_deps
web_prefix=""  # where its libraries are installed

# What the browser build needs beside the native one: the compiler, the browser the checks
# run in and what drives it, and dpkg-source to unpack the source packages.
web_packages=(emscripten chromium dpkg-dev make python3 nodejs)

# The source packages, built in this order (libpng needs zlib).
web_sources=(zlib libpng1.6 mpg123 ffmpeg)

# The recipe: the source packages, how each is built, and the compiler's version.
web_deps_key() {
  { echo "${web_sources[@]}"; declare -f web_build_zlib web_build_libpng web_build_mpg123 \
      web_build_ffmpeg; emcc --version | sed -n 1p; } | sha256sum | cut -c1-16
}

# A private APT configuration that reads source packages from the archives the machine
# already uses for its Debian packages: one deb-src line for each of its package lists whose
# release comes from Debian, as `apt-cache policy` reports them.
web_apt_setup() {
  local apt=$web_work/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  apt-cache policy | awk '
    /^ *[0-9]+ [a-z]+:\/\// { uri = $2; dist = $3; next }
    /^ *release / && uri != "" {
      if ($0 ~ /[ ,]o=Debian(,|$)/) {
        n = split(dist, part, "/")
        print "deb-src " uri " " substr(dist, 1, length(dist) - length(part[n]) - 1) " " part[n]
      }
      uri = ""
    }' | sort -u >"$apt/sources.list"
  if [ ! -s "$apt/sources.list" ]; then
    echo "tolvek: no Debian package archive among the APT sources (apt-cache policy)" >&2
    exit 1
  fi
  cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
APT::Sandbox::User "$(id -un)";
EOF
  APT_CONFIG=$apt/apt.conf apt-get update -qq
}

# Downloads source package $1=$2 into the current folder and unpacks it there. apt checks
# every file against the archive's signed index. Some mirrors lack the upstream signature
# (.asc) of the orig tarball, which dpkg-source insists on; then the package is unpacked
# without it.
web_unpack_source() {
  apt-get source -qq --download-only "$1=$2" >/dev/null 2>&1 || true
  local dsc
  dsc=$(ls ./*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] || return 1
  local file
  for file in $(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc"); do
    [ -f "$file" ] || [[ $file == *.asc ]] || return 1
    [ -f "$file" ] || sed -i "/ ${file//./\\.}\$/d" "$dsc"
  done
  dpkg-source --no-check -x "$dsc" >/dev/null
}

# Unpacks source package $1 into $web_work/src/$1: the newest version the archives list
# whose files can be fetched (a mirror may list a version it no longer holds).
web_fetch_source() {
  local name=$1 src=$web_work/src version dir
  export APT_CONFIG=$web_work/apt/apt.conf
  for version in $(apt-cache showsrc "$name" | awk '/^Version:/ { print $2 }' | sort -u -r -V); do
    rm -rf "$src/download" && mkdir -p "$src/download"
    if (cd "$src/download" && web_unpack_source "$name" "$version"); then
      dir=$(find "$src/download" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      mv "$dir" "$src/$name"
      rm -rf "$src/download"
      echo "tolvek: $name $version"
      return 0
    fi
  done
  echo "tolvek: no version of the source package $name could be fetched (apt-get source)" >&2
  exit 1
}

# Each build runs in a subshell of its own (it changes folder) and stops at the first failing
# command.
web_build_zlib() {
  cd "$web_work/src/zlib" &&
    emconfigure ./configure --static --prefix="$web_prefix" &&
    emmake make -j "$(nproc)" libz.a &&
    emmake make install
}

web_build_libpng() {
  cd "$web_work/src/libpng1.6" &&
    emconfigure ./configure --host=wasm32-unknown-none --prefix="$web_prefix" \
      --disable-shared --enable-static --disable-hardware-optimizations \
      CPPFLAGS="-I$web_prefix/include" LDFLAGS="-L$web_prefix/lib" &&
    emmake make -j "$(nproc)" libpng16.la &&
    emmake make install-libLTLIBRARIES install-pkgincludeHEADERS \
      install-nodist_pkgincludeHEADERS install-pkgconfigDATA install-header-links \
      install-library-links install-libpng-pc
}

web_build_mpg123() {
  cd "$web_work/src/mpg123" &&
    emconfigure ./configure --host=wasm32-unknown-none --prefix="$web_prefix" \
      --disable-shared --enable-static --with-cpu=generic_fpu --enable-modules=no \
      --enable-network=no --with-audio=dummy --with-default-audio=dummy &&
    emmake make -j "$(nproc)" src/libmpg123/libmpg123.la &&
    emmake make lib_LTLIBRARIES=src/libmpg123/libmpg123.la install-libLTLIBRARIES \
      install-includeHEADERS install-nodist_includeHEADERS install-pkgconfigDATA
}

# Only what the clip needs: the AVI demuxer, the MJPEG decoder and swscale, in plain C.
web_build_ffmpeg() {
  cd "$web_work/src/ffmpeg" &&
    emconfigure ./configure --prefix="$web_prefix" --target-os=none --arch=x86_32 \
      --enable-cross-compile --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib --nm=llvm-nm \
      --disable-asm --disable-inline-asm --disable-x86asm --disable-runtime-cpudetect \
      --disable-autodetect --disable-pthreads --disable-network --disable-debug \
      --disable-stripping --disable-programs --disable-doc --disable-everything \
      --disable-avdevice --disable-avfilter --disable-swresample --disable-postproc \
      --enable-avformat --enable-avcodec --enable-swscale --enable-demuxer=avi \
      --enable-decoder=mjpeg --enable-protocol=file --enable-static --disable-shared &&
    emmake make -j "$(nproc)" &&
    emmake make install
}

# Builds the libraries unless the cache already holds them for this recipe. A second build of
# the same recipe waits for the first and then finds the libraries built.
web_deps() {
  web_work=$web_cache/$(web_deps_key)
  web_prefix=$web_work/prefix
  mkdir -p "$web_cache"
  exec 9>"$web_cache/lock"
  flock 9
  if [ ! -f "$web_work/built" ]; then web_deps_build; fi
  exec 9>&-
}

web_deps_build() {
  echo "tolvek: building the browser build's libraries into $web_work (a few minutes, once)"
  rm -rf "$web_work"
  mkdir -p "$web_work"
  web_apt_setup
  local name log
  for name in "${web_sources[@]}"; do web_fetch_source "$name"; done
  for name in zlib libpng mpg123 ffmpeg; do
    log=$web_work/$name.log
    echo "tolvek: building $name"
    ("web_build_$name") >"$log" 2>&1 ||
      { tail -n 30 "$log"; echo "tolvek: building $name failed (log: $log)" >&2; exit 1; }
  done
  # Only the installed libraries are kept.
  rm -rf "$web_work/src" "$web_work/apt"
  touch "$web_work/built"
}
