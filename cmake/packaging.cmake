# What an install holds beside the programs and the manual pages (whose own
# install rules sit with their targets), and the packages made of an install:
# a Debian package natively, a zip in the Windows cross build.
#   cmake --install build            the files below, under the prefix
#   (cd build && cpack)              build/tilvex_VERSION_ARCH.deb
#   (cd build-win && cpack)          build-win/tilvex-VERSION-win64.zip

# The README keeps its links to docs/ working where it is installed.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "man" EXCLUDE)
# The examples as shipped, named one by one: whatever a conversion, a
# tilvex-view preview or a make run left in the folder stays out.
install(FILES ${PROJECT_SOURCE_DIR}/examples/Makefile ${PROJECT_SOURCE_DIR}/examples/sample.bmp
  ${PROJECT_SOURCE_DIR}/examples/hall.bmp ${PROJECT_SOURCE_DIR}/examples/cave.png
  ${PROJECT_SOURCE_DIR}/examples/font.gfx
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(WIN32)
  # A name that Windows opens with a double click.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.txt)
  # libspng compiled into the programs (cmake/spng.cmake): its notice goes with
  # them, as its licence asks of a binary. Debian's copyright file of those
  # sources names every licence of spng.c (BSD-2-Clause, and libpng-2.0 for
  # its filter code); the upstream LICENSE where the sources have no debian/.
  if(TILVEX_SPNG_SOURCE_DIR)
    if(EXISTS ${TILVEX_SPNG_SOURCE_DIR}/debian/copyright)
      set(spng_notice ${TILVEX_SPNG_SOURCE_DIR}/debian/copyright)
    else()
      set(spng_notice ${TILVEX_SPNG_SOURCE_DIR}/LICENSE)
    endif()
    install(FILES ${spng_notice} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE-libspng.txt)
  endif()
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Where each shell looks for completions that packages add.
  set(completions ${PROJECT_SOURCE_DIR}/completions)
  install(FILES ${completions}/bash/tilvex ${completions}/bash/tilvex-view ${completions}/bash/tilvex-pack
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${completions}/zsh/_tilvex ${completions}/zsh/_tilvex-view ${completions}/zsh/_tilvex-pack
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${completions}/fish/tilvex.fish ${completions}/fish/tilvex-view.fish
    ${completions}/fish/tilvex-pack.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()

set(CPACK_PACKAGE_NAME tilvex)
set(CPACK_PACKAGE_VENDOR "the tilvex authors")
set(TILVEX_PACKAGE_CONTACT "the tilvex authors <tilvex@users.noreply.invalid>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT "${TILVEX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert and pack pictures into WonderSwan tile data")
set(CPACK_PACKAGE_DESCRIPTION "tilvex converts a 16-colour bitmap into graphics data for the WonderSwan
handhelds: packed 4-bit tiles and a 12-bit palette for the WonderSwan Color,
2-bit planar tiles for the monochrome WonderSwan, and an optional tile map in
which repeated tiles, also mirrored ones, are stored once. tilvex-pack packs a
game's pictures together in the console's own form: tiles shared across every
picture, palettes and maps of screen entries from the bases the game chooses,
in every tile mode, as binary files, C or assembler. tilvex-view renders the
files of both back into a bitmap or a PNG.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_finish.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tilvex-${PROJECT_VERSION}-win64)
  # The zip's manual pages are HTML, rendered from the installed pages.
  find_program(TILVEX_MANDOC mandoc)
  set(CPACK_TILVEX_MANDOC "${TILVEX_MANDOC}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Dependencies as dpkg-shlibdeps finds them in the programs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  find_program(TILVEX_GZIP gzip REQUIRED)
  set(CPACK_TILVEX_GZIP "${TILVEX_GZIP}")
  set(CPACK_TILVEX_STRIP "${CMAKE_STRIP}")
  set(CPACK_TILVEX_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
  set(CPACK_TILVEX_MANDIR "${CMAKE_INSTALL_MANDIR}")

  # Debian's copyright file in its machine-readable form, the licence text
  # indented one space, blank lines as " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(FIND "${licence}" "Permission" grant_start)
  string(SUBSTRING "${licence}" ${grant_start} -1 grant)
  string(STRIP "${grant}" grant)
  string(REPLACE "\n\n" "\n.\n" grant "${grant}")
  string(REPLACE "\n" "\n " grant "${grant}")
  file(WRITE ${PROJECT_BINARY_DIR}/package/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tilvex

Files: *
Copyright: 2026 the tilvex authors
License: Expat
 ${grant}
")
  # A native package's changelog, dated when the build was configured (or by
  # SOURCE_DATE_EPOCH, for reproducible packages).
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${PROJECT_BINARY_DIR}/package/changelog
"tilvex (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${TILVEX_PACKAGE_CONTACT}  ${changelog_date}
")
  set(CPACK_TILVEX_PACKAGE_FILES "${PROJECT_BINARY_DIR}/package")
endif()

include(CPack)
