#!/usr/bin/env bash
# Builds tolvek's Debian package, build/package/tolvek_VERSION_ARCH.deb: the programs, the
# data tree, the menu entry, the icons, the metainfo and the manual pages under /usr, with
# the library dependencies dpkg-shlibdeps reads from the programs. lintian then checks it and
# fails the script on any error; its warnings are printed.
source "$(dirname "$0")/setup.sh"
tolvek_install_packages
# Only what the package holds: the programs, and the data, icons and pages made from them.
tolvek_build demo_windowed demo_fullscreen demo_render demo_assets install_stage

out="$TOLVEK_BUILD/package"
rm -rf "$out"
cpack --config "$TOLVEK_BUILD/CPackConfig.cmake" -B "$out" >"$TOLVEK_BUILD/cpack.log" 2>&1 ||
  { cat "$TOLVEK_BUILD/cpack.log"; exit 1; }
deb=$(echo "$out"/tolvek_*.deb)
rm -rf "$out/_CPack_Packages"
lintian --fail-on error "$deb"
echo "tolvek: wrote $deb ($(du -h "$deb" | cut -f1))"
