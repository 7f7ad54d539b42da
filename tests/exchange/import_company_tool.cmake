# orvel-tool import-company run as a user runs it: what it prints, the
# accounts the destination holds afterwards, a source that never changes, and
# the failures that change nothing.
include(${CMAKE_CURRENT_LIST_DIR}/../tool/expect.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/origem.csv
     "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n12;Grupo da origem;S;C\n121;Subgrupo da origem;S;\n1211;Caixa;A;\n13;Outro;S;\n")
file(WRITE ${WORK}/destino.csv "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n12;Grupo do destino;S;D\n15;Outra;S;\n")
file(WRITE ${WORK}/ans.csv "code;column;value\n12;Tipo;1\n")
file(WRITE ${WORK}/so-ativo.csv "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n")

set(D ${WORK}/Dados)
foreach(company ORIGEM DESTINO)
  string(TOLOWER ${company} list)
  execute_process(COMMAND ${TOOL} create-company ${D}/${company} --from ${WORK}/${list}.csv OUTPUT_QUIET RESULT_VARIABLE status)
endforeach()
execute_process(COMMAND ${TOOL} create-company ${D}/ANS --from ${WORK}/destino.csv --details ${WORK}/ans.csv OUTPUT_QUIET)
execute_process(COMMAND ${TOOL} create-company ${D}/VELHA --from ${WORK}/origem.csv --version 4.1 OUTPUT_QUIET)
execute_process(COMMAND ${TOOL} create-company ${D}/SEMPAI --from ${WORK}/so-ativo.csv OUTPUT_QUIET)
execute_process(COMMAND ${TOOL} create-company ${D}/PREENCHE --from ${WORK}/so-ativo.csv OUTPUT_QUIET)

# The accounts a company holds, as check counts them.
function(expect_accounts company count)
  execute_process(COMMAND ${TOOL} check ${D}/${company} OUTPUT_VARIABLE out)
  if(NOT out MATCHES "^accounts: ${count}\n")
    message(SEND_ERROR "${company}: expected ${count} accounts, check says [${out}]")
  endif()
endfunction()

file(GLOB source_files ${D}/ORIGEM/*)
foreach(file ${source_files})
  file(SHA256 ${file} digest)
  list(APPEND source_before "${file}=${digest}")
endforeach()

# Without --update 1.2 stays and the two accounts below it come in; with it
# the three accounts the destination now has are rewritten.
expect(0 "added 2\nupdated 0\n" "" import-company ${D}/DESTINO ${D}/ORIGEM 1.2)
expect_accounts(DESTINO 5)
expect(0 "added 0\nupdated 3\n" "" import-company ${D}/DESTINO ${D}/ORIGEM 12 --update)
expect_accounts(DESTINO 5)

# An ANS account to rewrite: refused without --allow-ans, nothing changes.
set(refused "Erro ao importar a conta 1.2:\nNão é permitido alterar a Classificação de contas definidas pela ANS!\nA importação foi desfeita: nenhuma conta foi importada.\n")
expect(1 "" "${refused}" import-company ${D}/ANS ${D}/ORIGEM 1.2 --update)
expect_accounts(ANS 3)
expect(0 "added 3\nupdated 2\n" "" import-company ${D}/ANS ${D}/ORIGEM 1 --update --allow-ans)
expect_accounts(ANS 6)

# A branch whose parent the destination lacks: accepted under the nearest
# account, or with its missing synthetic created by --fill-missing.
expect(0 "added 2\nupdated 0\n" "" import-company ${D}/SEMPAI ${D}/ORIGEM 1.2.1)
expect(0 "added 3\nupdated 0\n" "" import-company ${D}/PREENCHE ${D}/ORIGEM 1.2.1 --fill-missing)
expect_accounts(PREENCHE 4)

# Failures.
expect(1 "" "O arquivo de Plano de Contas da Empresa \"VELHA\" não está atualizado!\nAbra a empresa de origem para que este arquivo seja atualizado. Depois volte para a empresa de Destino (\"DESTINO\") para realizar a importação.\n"
       import-company ${D}/DESTINO ${D}/VELHA 1.2)
expect(1 "" "A conta 9.9 não existe na empresa de origem \"ORIGEM\".\n" import-company ${D}/DESTINO ${D}/ORIGEM 9.9)
expect(1 "" "No company folder ${WORK}/NADA\n" import-company ${WORK}/NADA ${D}/ORIGEM 1.2)
expect(1 "" "No chart table PlanoContas.DAT in ${D}\n" import-company ${D}/DESTINO ${D} 1.2)
set(usage "Usage: orvel-tool import-company FOLDER SOURCE_FOLDER CLASSIFICATION [--update] [--allow-ans] [--fill-missing]\n")
expect(2 "" "orvel-tool: import-company takes a company folder, a source company folder and a classification\n${usage}"
       import-company ${D}/DESTINO ${D}/ORIGEM)
expect(2 "" "orvel-tool: unknown option --atualizar\n${usage}" import-company ${D}/DESTINO ${D}/ORIGEM 1.2 --atualizar)
expect_accounts(DESTINO 5)

# The source was only read, and the old one was not upgraded.
file(GLOB source_files ${D}/ORIGEM/*)
foreach(file ${source_files})
  file(SHA256 ${file} digest)
  list(APPEND source_after "${file}=${digest}")
endforeach()
if(NOT source_before STREQUAL source_after)
  message(SEND_ERROR "the source company changed:\n${source_before}\n${source_after}")
endif()
execute_process(COMMAND ${TOOL} check ${D}/VELHA OUTPUT_VARIABLE out)
if(NOT out MATCHES "upgraded from: 4.1\n")
  message(SEND_ERROR "the old source was upgraded: [${out}]")
endif()
