# cmake -DOUTPUT=FILE -P write_output.cmake COMMAND [ARG...]
#
# Runs COMMAND and writes what it prints to FILE, which appears only when the command succeeds:
# the output goes to a temporary name first and is renamed over FILE, so a failed run (a
# program that cannot start, no emulator for a cross build) leaves no empty or partial FILE
# behind for an install to copy. What the command says on standard error shows on failure.
if(NOT OUTPUT)
  message(FATAL_ERROR "write_output.cmake: no -DOUTPUT")
endif()
# The command is every argument after this script's name (a CMake list: an argument holding
# a semicolon would be split there).
set(command "")
set(first 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(first AND i GREATER_EQUAL first)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR first "${i} + 2")
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "write_output.cmake: no command")
endif()
set(partial "${OUTPUT}.partial")
execute_process(COMMAND ${command} OUTPUT_FILE "${partial}" ERROR_VARIABLE said
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${partial}")
  list(JOIN command " " shown)
  message(FATAL_ERROR "${shown} failed (${status}): ${said}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
