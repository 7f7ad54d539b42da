# Runs orvel-tool with the given arguments and checks its exit status, standard
# output and standard error.
function(expect status stdout stderr)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE got_status OUTPUT_VARIABLE got_stdout ERROR_VARIABLE got_stderr)
  if(NOT got_status STREQUAL status OR NOT got_stdout STREQUAL stdout OR NOT got_stderr STREQUAL stderr)
    string(JOIN " " command_line ${ARGN})
    message(SEND_ERROR "orvel-tool ${command_line}\n"
                       "  status ${got_status}, expected ${status}\n"
                       "  stdout [${got_stdout}], expected [${stdout}]\n"
                       "  stderr [${got_stderr}], expected [${stderr}]")
  endif()
endfunction()
