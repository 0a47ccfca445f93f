# SPDX-License-Identifier: GPL-2.0-or-later
# A packager's configure: with BUILD_TESTING off, the tree configures where GoogleTest, Google
# Benchmark, pkg-config (for libadplug) and X11 are not found, and declares no test.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DBUILD_TESTING=OFF
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure without the test libraries failed:\n${out}\n${err}")
endif()
if(EXISTS ${WORK}/CTestTestfile.cmake)
  file(READ ${WORK}/CTestTestfile.cmake tests)
  if(tests MATCHES "add_test|subdirs")
    message(FATAL_ERROR "BUILD_TESTING=OFF still declares tests:\n${tests}")
  endif()
endif()
file(READ ${WORK}/CMakeCache.txt cache)
if(NOT cache MATCHES "KX_WERROR:BOOL=OFF")
  message(FATAL_ERROR "a plain configure makes warnings errors")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "a packager's configure needs no test library and leaves warnings as warnings")
