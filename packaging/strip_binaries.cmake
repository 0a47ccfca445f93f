# SPDX-License-Identifier: GPL-2.0-or-later
# Run by cpack on the staged package: strips the programs as Debian's dh_strip does, keeping
# only what running them needs (no symbols, no .comment or .note sections).
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(FILTER programs INCLUDE REGEX "/games/[^/]+$")
if(NOT programs)
  message(FATAL_ERROR "no programs in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_KX_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program}: status ${status}")
  endif()
endforeach()
