# SPDX-License-Identifier: GPL-2.0-or-later
# Runs one script with kwadox2-sim in an empty directory and checks what it leaves behind.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SIM} ${SCRIPT} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                OUTPUT_FILE ${WORK}/report.txt ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: status ${status}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/report.txt ${EXPECTED}
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  file(READ ${WORK}/report.txt report)
  message(FATAL_ERROR "${SCRIPT}: the report differs from ${EXPECTED}:\n${report}")
endif()
file(SIZE ${WORK}/KWADOX2.HST size)
if(NOT size EQUAL 827)
  message(FATAL_ERROR "${SCRIPT}: the score file has ${size} bytes")
endif()
