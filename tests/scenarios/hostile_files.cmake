cmake_minimum_required(VERSION 3.25)
# Builds a copy of hostile/ in SCRATCH with the entries git cannot hold (a folder, a FIFO and
# a device in place of files, a file past the read cap), then runs the command-line case CASE
# on it through check_output.cmake.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/cli")
file(COPY "${WORKDIR}/hostile" DESTINATION "${SCRATCH}")
file(COPY "${WORKDIR}/cli/${CASE}.args" "${WORKDIR}/cli/${CASE}.expected" DESTINATION "${SCRATCH}/cli")

set(root "${SCRATCH}/hostile")
file(MAKE_DIRECTORY "${root}/scenes/d_folder.json")
file(CREATE_LINK /dev/zero "${root}/scenes/f_zero.json" SYMBOLIC)
file(MAKE_DIRECTORY "${root}/assets/folder.json")
foreach(fifo IN ITEMS "${root}/scenes/e_fifo.json" "${root}/assets/fifo.json")
  execute_process(COMMAND mkfifo "${fifo}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mkfifo ${fifo} failed")
  endif()
endforeach()
# One byte past 64 MiB, all of it a hole: nothing is written to disk.
execute_process(COMMAND truncate -s 67108865 "${root}/resources/big.json" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "truncate failed")
endif()

set(WORKDIR "${SCRATCH}")
include("${CMAKE_CURRENT_LIST_DIR}/check_output.cmake")
