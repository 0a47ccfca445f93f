# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package of the install tree: `cpack -G DEB` in the build folder. It holds the
# components "game" and "debian" (the copyright file and the changelogs instead of the licence
# texts) in one package, with its dependencies read from the programs' shared libraries
# (dpkg-shlibdeps). Its binaries are stripped as Debian strips them (strip_binaries.cmake).
set(CPACK_PACKAGE_NAME kwadox2)
set(CPACK_PACKAGE_VENDOR "KWADOX2 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game with lemmings in the well")
# Lines of at most 79 characters, which the control file indents by one, below the summary.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Pieces of four cubes fall into a well; fill whole rows to remove them.\n"
       "Little lemmings walk on the cubes and are crushed by falling pieces.\n"
       "Three kinds of game: Kill, Alive and 50 built-in tasks, with best-five\n"
       "tables, FM music, sound effects and gamepads. The game runs on a small\n"
       "virtual PC of the DOS era in a window; kwadox2-sim plays it from a script\n"
       "on a virtual clock and proves recorded games, and kwadox2-league keeps the\n"
       "best players' tables on the web, each game proved by its replay.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${KX_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KX_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENTS_ALL game debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_binaries.cmake)
set(CPACK_KX_STRIP ${CMAKE_STRIP})
include(CPack)
