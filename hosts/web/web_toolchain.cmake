# SPDX-License-Identifier: GPL-2.0-or-later
# The WebAssembly build: checks the emscripten toolchain. Included by the top-level
# CMakeLists.txt under emcmake.

set(KX_EMSCRIPTEN_TESTED 3.1.6)
set(version_file ${EMSCRIPTEN_ROOT_PATH}/emscripten-version.txt)
if(NOT EXISTS ${version_file})
  message(FATAL_ERROR "The web build needs emscripten (Debian package emscripten) through "
                      "emcmake: emcmake cmake -S . -B build-web")
endif()
file(READ ${version_file} KX_EMSCRIPTEN_VERSION)
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" KX_EMSCRIPTEN_VERSION "${KX_EMSCRIPTEN_VERSION}")
if(KX_EMSCRIPTEN_VERSION VERSION_LESS KX_EMSCRIPTEN_TESTED)
  message(FATAL_ERROR "emscripten ${KX_EMSCRIPTEN_VERSION} is older than ${KX_EMSCRIPTEN_TESTED}")
endif()
message(STATUS "emscripten ${KX_EMSCRIPTEN_VERSION}")

# Debian's emscripten runs its JavaScript tools with Node.js and Debian's node-acorn. A Node.js
# from elsewhere does not look in Debian's module folder: the link step is told where it is.
set(KX_DEBIAN_NODE_MODULES /usr/share/nodejs)
find_program(KX_NODE node REQUIRED)
execute_process(COMMAND ${KX_NODE} -e "require('acorn')" RESULT_VARIABLE acorn_missing
                OUTPUT_QUIET ERROR_QUIET)
if(acorn_missing AND EXISTS ${KX_DEBIAN_NODE_MODULES}/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${KX_DEBIAN_NODE_MODULES})
endif()

# The virtual PC ends a program by unwinding to RunProgram; the page never uses threads.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
