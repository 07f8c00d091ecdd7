# Compares two recordings byte for byte, except for the start date and time that the writer
# takes from the clock: the date in the recording field ("Startdate dd-MMM-yyyy", bytes 98 to
# 108) and the start date and time fields (bytes 168 to 183).
#   cmake -DFIRST=a.edf -DSECOND=b.edf -P compare_recordings.cmake
cmake_minimum_required(VERSION 3.18)

function(masked_hex path out)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} does not exist")
  endif()
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" length)
  if(length LESS 512)
    message(FATAL_ERROR "${path} holds no whole fixed header")
  endif()
  # Two hex digits per byte.
  string(SUBSTRING "${hex}" 0 196 head)            # bytes 0..97
  string(SUBSTRING "${hex}" 218 118 middle)        # bytes 109..167
  string(SUBSTRING "${hex}" 368 -1 tail)           # bytes 184..
  set(${out} "${head}<date>${middle}<date and time>${tail}" PARENT_SCOPE)
endfunction()

masked_hex("${FIRST}" first)
masked_hex("${SECOND}" second)
if(NOT first STREQUAL second)
  string(LENGTH "${first}" first_length)
  string(LENGTH "${second}" second_length)
  message(FATAL_ERROR "${FIRST} and ${SECOND} differ (masked lengths ${first_length} and "
                      "${second_length} hex digits); compare them with cmp -l")
endif()
file(SIZE "${FIRST}" size)
message(STATUS "${FIRST} and ${SECOND}: the same ${size} bytes")
