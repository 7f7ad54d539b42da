# The build step that makes the demo companies: made when missing, made again
# when a source changes, kept when changed since it was made; every company
# opens in the store. Runs on a copy of the sources in a scratch folder.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCES}/ DESTINATION ${WORK}/sources)
set(data ${WORK}/bin/Dados)

function(make_demo expected_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTOOL=${TOOL} -DSOURCES=${WORK}/sources -DDATA_FOLDER=${data}
                          -DWORK=${WORK}/work -P ${WORK}/sources/make_demo.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "${WORK}" "WORK" all "${output}${errors}")
  if(NOT status EQUAL 0 OR NOT all STREQUAL expected_output)
    message(SEND_ERROR "make_demo: status ${status}\n[${all}]\nexpected\n[${expected_output}]")
  endif()
endfunction()

function(expect_check code expected)
  execute_process(COMMAND ${TOOL} check ${data}/${code} RESULT_VARIABLE status OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(SEND_ERROR "check ${code}: status ${status} [${output}], expected [${expected}]")
  endif()
endfunction()

make_demo("-- Demo company ANS made (accounts: 486)\n-- Demo company PADRAO made (accounts: 483)\n-- Demo company PEQUENA made (accounts: 34)\n-- Demo company ANTIGA made (accounts: 486)\n")
foreach(folder Dados Relatorios Modelo)
  if(NOT IS_DIRECTORY ${WORK}/bin/${folder})
    message(SEND_ERROR "no ${folder} folder")
  endif()
endforeach()
expect_check(ANS "accounts: 486\nversion: 4.2\ntable Auxiliar.DAT: 3 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 486 records, version 4.2, format 2.0, integrity ok\nok\n")
expect_check(PADRAO "accounts: 483\nversion: 4.2\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 483 records, version 4.2, format 2.0, integrity ok\nok\n")
expect_check(PEQUENA "accounts: 34\nversion: 4.2\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 34 records, version 4.2, format 2.0, integrity ok\nok\n")
expect_check(ANTIGA "accounts: 486\nversion: 4.2\nupgraded from: 3.0 (first file format)\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 486 records, version 4.2, format 2.0, integrity ok\nok\n")

# Nothing changed: nothing made.
make_demo("")

# A source of two companies changes while the user has changed one of them.
file(APPEND ${data}/ANTIGA/Configuracoes.ini "\n[Inclusao]\nPreencherSinteticasInexistentes=1\n")
file(APPEND ${WORK}/sources/ans-demo-accounts.csv "121119014;Caixa - Filial Norte;A;D\n")
make_demo("-- Demo company ANS made (accounts: 487)\nDemo company ANTIGA has changed since the build made it, so it is kept as it is. Delete WORK/bin/Dados/ANTIGA and build again to get the new one.\n")
file(STRINGS ${data}/ANTIGA/Configuracoes.ini kept REGEX "PreencherSinteticasInexistentes")
if(NOT kept)
  message(SEND_ERROR "the changed company was made again")
endif()

# A deleted company is made again.
file(REMOVE_RECURSE ${data}/ANTIGA)
make_demo("-- Demo company ANTIGA made (accounts: 487)\n")

# Companies the build has no record of making are never touched.
file(REMOVE_RECURSE ${WORK}/work)
file(APPEND ${WORK}/sources/pequena-accounts.csv "4632;Energia Elétrica;A;D\n")
make_demo("")
