# SPDX-License-Identifier: GPL-2.0-or-later
# Runs kwadox2-sim on small scripts in a directory of its own and checks what comes out.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_sim script)
  execute_process(COMMAND ${SIM} ${script} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# No VGA card: the message on standard output, status 1.
file(WRITE ${WORK}/novga.txt "no-vga\nwait 100 ms\n")
run_sim(novga.txt)
string(FIND "${out}" "You need at least normal VGA card to run this game ..." found)
if(NOT status EQUAL 1 OR found LESS 0)
  message(FATAL_ERROR "no-vga run: status ${status}, output '${out}'")
endif()

# The same script twice: same status, identical screenshots.
file(WRITE ${WORK}/run.txt "seed 1234\nwait 1500 ms\nshot a.png\nkey Esc\nwait 500 ms\n")
foreach(run 1 2)
  run_sim(run.txt)
  set(status${run} ${status})
  if(NOT EXISTS ${WORK}/a.png)
    message(FATAL_ERROR "run ${run} wrote no a.png: ${err}")
  endif()
  file(RENAME ${WORK}/a.png ${WORK}/a${run}.png)
endforeach()
if(NOT status1 EQUAL status2)
  message(FATAL_ERROR "the two runs' statuses differ: ${status1} ${status2}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/a1.png ${WORK}/a2.png
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "the two runs' screenshots differ")
endif()

# A script that ends first: status 124 and a note on standard error.
file(WRITE ${WORK}/short.txt "wait 10 ms\n")
run_sim(short.txt)
if(NOT status EQUAL 124 OR err STREQUAL "")
  message(FATAL_ERROR "short script: status ${status}, error '${err}'")
endif()

# A bad line: reported with its number, nothing run.
file(WRITE ${WORK}/bad.txt "wait 10 ms\nshot never.png\nkey Nonsense\n")
run_sim(bad.txt)
string(FIND "${err}" "line 3" found)
if(status EQUAL 0 OR found LESS 0 OR EXISTS ${WORK}/never.png)
  message(FATAL_ERROR "bad script: status ${status}, error '${err}'")
endif()

# A missing script.
run_sim(missing.txt)
if(status EQUAL 0 OR err STREQUAL "")
  message(FATAL_ERROR "missing script: status ${status}, error '${err}'")
endif()

# A "script" without an end: the read stops at its limit and nothing runs.
if(EXISTS /dev/zero)
  run_sim(/dev/zero)
  string(FIND "${err}" "longer than" found)
  if(NOT status EQUAL 2 OR found LESS 0)
    message(FATAL_ERROR "endless script: status ${status}, error '${err}'")
  endif()
endif()

# A screenshot that cannot be written.
file(WRITE ${WORK}/unwritable.txt "wait 10 ms\nshot no/such/dir/x.png\nwait 10 ms\n")
run_sim(unwritable.txt)
string(FIND "${err}" "no/such/dir/x.png" found)
if(status EQUAL 0 OR found LESS 0)
  message(FATAL_ERROR "unwritable shot: status ${status}, error '${err}'")
endif()
