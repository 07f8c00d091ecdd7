# Writes edftool.1 and edftool-COMMAND.1 for every command `edftool --help` lists, with help2man.
#   cmake -DEDFTOOL=... -DHELP2MAN=... -DOUT=DIR -DVERSION=1.0.0 -P make_man_pages.cmake
cmake_minimum_required(VERSION 3.18)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "${shown}\nfailed (${status}):\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Each example is a line of its own, where roff would fill them into one paragraph.
macro(break_example_lines var)
  string(REGEX REPLACE "\n(edftool [^\n]*)" "\n.br\n\\1" ${var} "${${var}}")
  string(REPLACE ".IP\n.br\n" ".IP\n" ${var} "${${var}}")
endmacro()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

# The commands and their one-line summaries, from the "Subcommands:" list of the main help.
run("${EDFTOOL}" --help)
string(REGEX MATCH "\nSubcommands:\n(([ ][ ][^\n]*\n)+)" listed "${run_output}")
string(REGEX REPLACE "\n$" "" listed "${CMAKE_MATCH_1}")
string(REPLACE "\n" ";" listed "${listed}")
set(commands "")
set(see_also "")
foreach(line IN LISTS listed)
  if(line MATCHES "^  ([a-z-]+) +(.*)$")
    list(APPEND commands "${CMAKE_MATCH_1}")
    set(summary_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    string(APPEND see_also ".BR edftool-${CMAKE_MATCH_1} (1)\n")
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "edftool --help lists no commands:\n${run_output}")
endif()

set(common --no-info --no-discard-stderr --version-string=${VERSION} --source=tqedf)
file(WRITE "${OUT}/edftool.include" "[SEE ALSO]\n${see_also}")
run("${HELP2MAN}" ${common} "--name=look into, check, export, plot, repair and anonymize EDF and BDF recordings"
    "--include=${OUT}/edftool.include" "--output=${OUT}/edftool.1" "${EDFTOOL}")
file(REMOVE "${OUT}/edftool.include")
file(READ "${OUT}/edftool.1" text)
break_example_lines(text)
file(WRITE "${OUT}/edftool.1" "${text}")

# help2man runs its program through the shell, so "edftool COMMAND" gives the command's help.
foreach(command IN LISTS commands)
  set(page "${OUT}/edftool-${command}.1")
  file(WRITE "${OUT}/${command}.include" "[SEE ALSO]\n.BR edftool (1)\n")
  run("${HELP2MAN}" ${common} "--name=${summary_${command}}" "--include=${OUT}/${command}.include"
      "--output=${page}" "${EDFTOOL} ${command}")
  file(REMOVE "${OUT}/${command}.include")
  # The page's name is the file's, as man and apropos look it up.
  file(READ "${page}" text)
  string(REPLACE "edftool ${command} \\- " "edftool-${command} \\- " text "${text}")
  string(TOUPPER "${command}" upper)
  string(REPLACE ".TH EDFTOOL " ".TH EDFTOOL-${upper} " text "${text}")
  break_example_lines(text)
  file(WRITE "${page}" "${text}")
endforeach()
