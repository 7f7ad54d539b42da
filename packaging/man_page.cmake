# Makes the manual page orvel.1 from its template (cmake -P, run by the
# build): the options from the program's own --help, the version from its
# --version, and the date of the changelog's latest entry.
#
# PROGRAM: orvel; TEMPLATE: orvel.1.in; CHANGELOG: the Debian changelog;
# OUTPUT: the page.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version RESULT_VARIABLE version_status)
if(NOT status EQUAL 0 OR NOT version_status EQUAL 0 OR NOT version MATCHES "^orvel ([^\n]+)")
  message(FATAL_ERROR "${PROGRAM} --help or --version failed")
endif()
set(VERSION ${CMAKE_MATCH_1})

# Each option line of the help: two blanks, the names, two or more blanks,
# the description.
set(OPTIONS "")
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
  if(line MATCHES "^  (-.*[^ ])  +([^ ].*)$")
    string(REPLACE "-" "\\-" names "${CMAKE_MATCH_1}")
    string(APPEND OPTIONS ".TP\n.B ${names}\n${CMAKE_MATCH_2}\n")
  endif()
endforeach()
if(OPTIONS STREQUAL "")
  message(FATAL_ERROR "No options in the help of ${PROGRAM}")
endif()
string(STRIP "${OPTIONS}" OPTIONS)

file(STRINGS ${CHANGELOG} trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "No date in the latest entry of ${CHANGELOG}")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
string(REGEX REPLACE "^([0-9])$" "0\\1" month "${month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" day "${CMAKE_MATCH_1}")
set(DATE "${CMAKE_MATCH_3}-${month}-${day}")

configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
