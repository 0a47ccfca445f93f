# The WebAssembly build: checks the emscripten toolchain and builds the FM emulator the mixer
# uses (AdPlug's CNemuopl over Nuked OPL3) from the source of Debian's AdPlug package, the same
# library the native build links. Included by the top-level CMakeLists.txt under emcmake.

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

# AdPlug's source: an unpacked Debian source tree, fetched at configure time when not given.
set(KX_ADPLUG_SOURCE_DIR "" CACHE PATH "Unpacked source of Debian's adplug package")
if(NOT KX_ADPLUG_SOURCE_DIR)
  set(KX_ADPLUG_SOURCE_DIR ${CMAKE_BINARY_DIR}/adplug-source)
  if(NOT EXISTS ${KX_ADPLUG_SOURCE_DIR}/src/nemuopl.cpp)
    message(STATUS "Fetching the source of Debian's adplug package")
    execute_process(
      COMMAND ${PROJECT_SOURCE_DIR}/tools/web/fetch-adplug-source.sh ${KX_ADPLUG_SOURCE_DIR}
      RESULT_VARIABLE fetched)
    if(NOT fetched EQUAL 0)
      message(FATAL_ERROR "Could not fetch the source of Debian's adplug package; unpack it "
                          "and pass -DKX_ADPLUG_SOURCE_DIR=<folder>")
    endif()
  endif()
endif()
set(adplug ${KX_ADPLUG_SOURCE_DIR}/src)
foreach(file nemuopl.cpp nemuopl.h nukedopl.c nukedopl.h opl.h)
  if(NOT EXISTS ${adplug}/${file})
    message(FATAL_ERROR "${adplug}/${file} is missing: not an adplug source tree")
  endif()
endforeach()

# The headers as the mixer includes them (<adplug/nemuopl.h>).
set(adplug_include ${CMAKE_BINARY_DIR}/adplug-include)
configure_file(${adplug}/nemuopl.h ${adplug_include}/adplug/nemuopl.h COPYONLY)
configure_file(${adplug}/opl.h ${adplug_include}/adplug/opl.h COPYONLY)

add_library(kx_adplug_fm STATIC ${adplug}/nemuopl.cpp ${adplug}/nukedopl.c)
target_include_directories(kx_adplug_fm SYSTEM PUBLIC ${adplug_include})
set(KX_FM_LIBRARIES kx_adplug_fm)
