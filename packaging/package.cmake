# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package of the install tree: `cpack -G DEB` in the build folder. Its dependencies
# are read from the programs' shared libraries (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME kwadox2)
set(CPACK_PACKAGE_VENDOR "KWADOX2 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game with lemmings in the well")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pieces of four cubes fall into a well; fill whole rows to remove them. Little lemmings\n"
       "walk on the cubes and are crushed by falling pieces. Three kinds of game: Kill, Alive\n"
       "and 50 built-in tasks, with best-five tables, FM music, sound effects and gamepads.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A placeholder under the domain reserved for documentation, until the game has a maintainer's
# address; a packager sets it.
set(KX_PACKAGE_CONTACT "KWADOX2 developers <kwadox2@example.org>" CACHE STRING
    "the Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT ${KX_PACKAGE_CONTACT})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
