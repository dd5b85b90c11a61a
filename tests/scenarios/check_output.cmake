cmake_minimum_required(VERSION 3.25)
# Runs one scenario file (SCENARIO) or one command-line case (CASE, from CASEDIR/CASE.args,
# CASEDIR being WORKDIR/cli unless given) with PROGRAM in WORKDIR, and compares its output
# and exit code with the expected file when there is one (else the run must succeed). A
# case's arguments are read as a shell reads them, so "" is an empty argument.
if(DEFINED SCENARIO)
  get_filename_component(name "${SCENARIO}" NAME_WE)
  set(expected_file "${WORKDIR}/${name}.expected")
  file(STRINGS "${WORKDIR}/${SCENARIO}" first_line LIMIT_COUNT 1)
  set(extra "")
  if(first_line MATCHES "^# busline-args: (.*)$")
    separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
  endif()
  if("--content" IN_LIST extra)
    set(arguments scenario ${extra} ${SCENARIO})
  else()
    set(arguments scenario --content . ${extra} ${SCENARIO})
  endif()
else()
  if(NOT DEFINED CASEDIR)
    set(CASEDIR "${WORKDIR}/cli")
  endif()
  set(expected_file "${CASEDIR}/${CASE}.expected")
  file(READ "${CASEDIR}/${CASE}.args" args_text)
  string(STRIP "${args_text}" args_text)
endif()

# `busline run` without --data-dir keeps its store in the player's data directory: each
# case gets one of its own, so that cases running side by side never share a store.
if(DEFINED CASE)
  set(data_home "${CMAKE_CURRENT_BINARY_DIR}/data-home/${CASE}")
  file(REMOVE_RECURSE "${data_home}")
  file(MAKE_DIRECTORY "${data_home}")
  set(ENV{XDG_DATA_HOME} "${data_home}")
endif()

# One pipe for both streams keeps their lines in the order they were written.
if(DEFINED CASE)
  execute_process(COMMAND sh -c "\"$0\" ${args_text} 2>&1" "${PROGRAM}"
                  WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE output RESULT_VARIABLE code)
else()
  execute_process(COMMAND sh -c "\"$0\" \"$@\" 2>&1" "${PROGRAM}" ${arguments}
                  WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE output RESULT_VARIABLE code)
endif()
set(actual "${output}exit ${code}\n")

if(EXISTS "${expected_file}")
  file(READ "${expected_file}" expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "output differs from ${expected_file}\n--- expected\n${expected}--- actual\n${actual}")
  endif()
elseif(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}\n${output}")
endif()
message(STATUS "${actual}")
