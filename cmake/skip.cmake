# The parts of a build whose tools may be missing (the Windows module, the
# R and Python packages, valgrind's check, the manual page's test): a
# build without one goes on without it, with one line at configure time, a
# line in skipped.txt in the build folder and a test of the part's name
# that CTest reports as skipped; a test that finds its tool missing as it
# runs (the page's) ends with status 77, a skip.  VELMORA_REQUIRE_ALL (CI)
# makes every skip of either kind an error.

option(VELMORA_REQUIRE_ALL "Fail when a part of the build or a test would be skipped for want of a tool (CI)" OFF)
set(VELMORA_SKIPPED ${CMAKE_BINARY_DIR}/skipped.txt)
file(WRITE ${VELMORA_SKIPPED} "")

# Part NAME left out for REASON (what is missing and what installs it).
function(velmora_skip name reason)
  file(APPEND ${VELMORA_SKIPPED} "${name}: ${reason}\n")
  if(VELMORA_REQUIRE_ALL)
    message(SEND_ERROR "skipped: ${name}: ${reason} (VELMORA_REQUIRE_ALL is ON)")
    return()
  endif()
  message(STATUS "skipped: ${name}: ${reason}")
  if(VELMORA_TESTS)
    enable_testing()
    add_test(NAME ${name} COMMAND sh -c "echo 'skipped: ${name}: ${reason}'; exit 77")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS skipped)
  endif()
endfunction()

# Tests that end with status 77 when a tool they need is missing: skipped,
# or failed when every part is required.
function(velmora_skippable)
  if(NOT VELMORA_REQUIRE_ALL)
    set_tests_properties(${ARGN} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

# VAR set to the program NAME from PATH alone, so that a PATH without it
# leaves it out as a machine without it would.
macro(velmora_tool var name)
  find_program(${var} ${name} NO_CMAKE_SYSTEM_PATH NO_CMAKE_INSTALL_PREFIX)
endmacro()
