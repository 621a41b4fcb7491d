# Installing tolvek as a desktop program (`cmake --install build [--prefix DIR]`) and its Debian
# package (`scripts/package.sh`, through CPack). The layout under the prefix:
#   bin/tolvek (the windowed show), bin/demo_fullscreen, bin/demo_render, bin/demo_assets
#   share/tolvek/data/                         the data tree, written by demo_assets at build time
#   share/applications/tolvek.desktop          the menu entry
#   share/icons/hicolor/NxN/apps/tolvek.png    the window's icon, drawn by the same routine
#   share/metainfo/org.tolvek.tolvek.metainfo.xml
#   share/man/man1/                            the manual pages
#   share/doc/tolvek/                          copyright and changelog
# A checked build (TOLVEK_SANITIZE) is for testing only and installs nothing.
if(TOLVEK_SANITIZE)
  return()
endif()

include(GNUInstallDirs)

set(stage ${CMAKE_BINARY_DIR}/install-stage)
set(dist ${CMAKE_SOURCE_DIR}/dist)

# What demo_assets makes: written afresh whenever demo_assets changes, as part of every build,
# so that an install never misses it.
add_custom_command(
  OUTPUT ${stage}/data.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/data ${stage}/icons
  COMMAND demo_assets ${stage}/data
  COMMAND demo_assets --icons ${stage}/icons
  COMMAND ${CMAKE_COMMAND} -E touch ${stage}/data.stamp
  DEPENDS demo_assets
  COMMENT "Writing the data tree and icons to install"
  VERBATIM)

# Manual pages and the changelog go compressed, without a time stamp, as Debian wants them.
set(compressed ${stage}/data.stamp)
foreach(file man/tolvek.1 man/demo_fullscreen.1 man/demo_render.1 man/demo_assets.1 changelog)
  get_filename_component(name ${file} NAME)
  add_custom_command(
    OUTPUT ${stage}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${dist}/${file} ${stage}/${name}
    COMMAND gzip -9nf ${stage}/${name}
    DEPENDS ${dist}/${file}
    VERBATIM)
  list(APPEND compressed ${stage}/${name}.gz)
endforeach()
add_custom_target(install_stage ALL DEPENDS ${compressed})

# The windowed program is the one a desktop user starts, under the show's own name. Installed
# as a file rather than a target, it is stripped here when the install strips the others.
install(PROGRAMS $<TARGET_FILE:demo_windowed> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tolvek)
set(installed_tolvek "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tolvek")
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND ${CMAKE_STRIP} \"${installed_tolvek}\")
endif()")
install(TARGETS demo_fullscreen demo_render demo_assets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${stage}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvek/data)
install(DIRECTORY ${stage}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${dist}/tolvek.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/org.tolvek.tolvek.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${stage}/tolvek.1.gz ${stage}/demo_fullscreen.1.gz ${stage}/demo_render.1.gz
              ${stage}/demo_assets.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dist}/copyright ${stage}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: the same layout under /usr, its library dependencies computed by
# dpkg-shlibdeps from the programs themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvek)
# The version is the changelog's newest entry's: "tolvek (1.0.0) unstable; urgency=medium".
file(STRINGS ${dist}/changelog newest LIMIT_COUNT 1)
string(REGEX REPLACE "^tolvek \\(([^)]+)\\).*" "\\1" CPACK_PACKAGE_VERSION "${newest}")
set(CPACK_PACKAGE_CONTACT "The tolvek developers <tolvek@tolvek.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audio-visual show of 243 seconds")
set(CPACK_PACKAGE_DESCRIPTION "\
tolvek plays a fixed script of four minutes in which every frame is drawn
in software while its soundtrack streams: picture plates and captions,
textured 3D objects, deformation effects, a video clip, metaballs and
strands of springs, each scene keyed to the music clock.
.
It runs in a window (tolvek) or full screen (demo_fullscreen); demo_render
draws any frame, or a video of the show, without a desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# The install, the package and their programs, checked as a desktop user and a packager meet
# them; skipped (code 77) where the packaging tools are missing.
add_test(NAME install_and_package
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_and_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
