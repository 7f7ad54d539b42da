# orvel-tool compare and apply-standard run as a user runs them: the
# differences listed, the kinds applied, a standard that is only read, and
# the failures that change nothing.
include(${CMAKE_CURRENT_LIST_DIR}/../tool/expect.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(header "code;name;synthetic_or_analytic;nature\n")
file(WRITE ${WORK}/padrao.csv "${header}1;ATIVO;S;D\n12;Ativo Circulante;S;D\n1211;Caixa e Equivalentes;A;C\n13;Realizável;S;D\n")
file(WRITE ${WORK}/empresa.csv "${header}1;ATIVO;S;D\n12;Ativo Circulante;S;D\n1211;Caixa;A;D\n14;Antigo;S;D\n141;Minha conta;A;D\n")
file(WRITE ${WORK}/empresa-tipos.csv "code;column;value\n141;Tipo;0\n")
file(WRITE ${WORK}/propria.csv "${header}1;ATIVO;S;D\n")

set(D ${WORK}/Dados)
execute_process(COMMAND ${TOOL} create-company ${D}/PADRAO --from ${WORK}/padrao.csv --tipo 1 OUTPUT_QUIET)
execute_process(COMMAND ${TOOL} create-company ${D}/EMPRESA --from ${WORK}/empresa.csv --details ${WORK}/empresa-tipos.csv
                --tipo 1 OUTPUT_QUIET)
execute_process(COMMAND ${TOOL} create-company ${D}/PROPRIA --from ${WORK}/propria.csv OUTPUT_QUIET)

function(expect_accounts company count)
  execute_process(COMMAND ${TOOL} check ${D}/${company} OUTPUT_VARIABLE out)
  if(NOT out MATCHES "^accounts: ${count}\n")
    message(SEND_ERROR "${company}: expected ${count} accounts, check says [${out}]")
  endif()
endfunction()

function(folder_digest folder out)
  file(GLOB files ${folder}/*)
  set(all "")
  foreach(file ${files})
    file(SHA256 ${file} digest)
    string(APPEND all "${file}=${digest};")
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()
folder_digest(${D}/PADRAO standard_before)

# The differences, one a line; the builder names the missing parent 1.2.1.
set(withdrawn_note "\"A sintética 1.4 - Antigo foi retirada do plano padrão: esta conta própria não é alterada.\"")
expect(0 "name 1.2.1.1 \"Caixa\" Nome \"Caixa\" -> \"Caixa e Equivalentes\"
nature 1.2.1.1 \"Caixa\" Natureza \"D\" -> \"C\"
added 1.3 \"Realizável\"
withdrawn 1.4 \"Antigo\"
attention 1.4.1 \"Minha conta\" ${withdrawn_note}
" "" compare ${D}/EMPRESA ${D}/PADRAO)

# The same as JSON.
execute_process(COMMAND ${TOOL} compare ${D}/EMPRESA ${D}/PADRAO --json OUTPUT_VARIABLE json RESULT_VARIABLE status)
string(JSON count LENGTH "${json}")
string(JSON kind GET "${json}" 2 kind)
string(JSON masked GET "${json}" 0 masked)
string(JSON standard GET "${json}" 1 standard)
if(NOT status EQUAL 0 OR NOT count EQUAL 5 OR NOT kind STREQUAL "added" OR NOT masked STREQUAL "1.2.1.1"
   OR NOT standard STREQUAL "C")
  message(SEND_ERROR "compare --json: [${json}]")
endif()

# Each kind by its switch; the company's own account is never changed.
expect(0 "added 0\nchanged 1\nhidden 0\n" "" apply-standard ${D}/EMPRESA ${D}/PADRAO --update-names)
expect(0 "added 1\nchanged 1\nhidden 1\n" "" apply-standard ${D}/EMPRESA ${D}/PADRAO --add --update-natures --hide-withdrawn)
expect(0 "" "" compare ${D}/EMPRESA ${D}/PADRAO)
expect_accounts(EMPRESA 7)

# An account file as the standard: 1.5.1 has no parent in either chart; the
# rules accept it under 1, or create 1.5 with --fill-missing. Group 9 has no
# account above it at all: the rules refuse it and nothing changes.
file(WRITE ${WORK}/novas.txt "0,\"Nova\",A,1.5.1,D,,,3,,,\r\n")
file(COPY ${D}/EMPRESA/ DESTINATION ${D}/COPIA)
expect(0 "added 1\nchanged 0\nhidden 0\n" "" apply-standard ${D}/COPIA ${WORK}/novas.txt --add)
expect(0 "added 2\nchanged 0\nhidden 0\n" "" apply-standard ${D}/EMPRESA ${WORK}/novas.txt --add --fill-missing)
file(WRITE ${WORK}/sem-grupo.txt "0,\"Nova\",A,1.5.2,D,,,3,,,\r\n0,\"Sem grupo\",A,9.1,D,,,2,,,\r\n")
expect(1 "" "Erro ao aplicar o plano padrão na conta 9.1:\nNão foi encontrada nenhuma conta sintética correspondente à classificação informada!\nNenhuma alteração foi feita.\n"
       apply-standard ${D}/EMPRESA ${WORK}/sem-grupo.txt --add)
expect_accounts(EMPRESA 9)

# Failures.
expect(1 "" "A empresa \"PROPRIA\" não tem contas da ANS visíveis: ela não serve de plano padrão.\n"
       compare ${D}/EMPRESA ${D}/PROPRIA)
expect(1 "" "Linha 1: a linha tem menos de 11 itens.\n" compare ${D}/EMPRESA ${WORK}/padrao.csv)
expect(1 "" "Não foi possível ler o arquivo \"${WORK}/nada.txt\"!\n" compare ${D}/EMPRESA ${WORK}/nada.txt)
set(usage "Usage: orvel-tool apply-standard FOLDER STANDARD [--add] [--update-names] [--update-natures] [--update-comments] [--hide-withdrawn] [--fill-missing]\n")
expect(2 "" "orvel-tool: choose what to apply: --add, --update-names, --update-natures, --update-comments or --hide-withdrawn\n${usage}"
       apply-standard ${D}/EMPRESA ${D}/PADRAO)
expect(2 "" "orvel-tool: compare takes a company folder and a standard chart\nUsage: orvel-tool compare FOLDER STANDARD [--json]\n"
       compare ${D}/EMPRESA)

# The standard was only read.
folder_digest(${D}/PADRAO standard_after)
if(NOT standard_before STREQUAL standard_after)
  message(SEND_ERROR "the standard company changed")
endif()
