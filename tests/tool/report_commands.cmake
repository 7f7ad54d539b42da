# orvel-tool report run as a user runs it, on a company made in a scratch
# folder and the shipped templates (SHIPPED): the catalogue, the grid's order
# and filters, the formats, and the errors.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/Dados)
set(list ${WORK}/accounts.csv)
file(WRITE ${list} "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n12;Ativo Circulante;S;\n121;Disponível;S;\n1211;Caixa;A;\n1212;Bancos;A;\n2;PASSIVO;;C\n21;Circulante;A;C\n")
expect(0 "accounts: 7\nadded parents: 0\nversion: 4.2\n" ""
       create-company ${WORK}/Dados/REL --from ${list} --name "Relatórios Ltda" --cnpj 11.222.333/0001-81)
set(company ${WORK}/Dados/REL)

# The catalogue, sorted, with the descriptions under each report.
execute_process(COMMAND ${TOOL} report --list --reports ${SHIPPED} RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(SEND_ERROR "report --list: status ${status} [${errors}]")
endif()
string(REGEX MATCHALL "\n[ ]*[^ \n][^\n]*(/|\\.fr3\\))" entries "${listed}")
string(JOIN "|" entries ${entries})
string(REPLACE "\n" "" entries "${entries}")
set(expected "  Empresa/|    Cadastro da Empresa (CadastroEmpresa.fr3)|  Estatísticas/|    Contas por Nível e Tipo (ContasPorNivelETipo.fr3)|  Plano de Contas/|    Contas Sintéticas (ContasSinteticas.fr3)|    Plano de Contas (PlanoContas.fr3)|    Plano de Contas Comentado (PlanoComentado.fr3)")
if(NOT entries STREQUAL expected)
  message(SEND_ERROR "report --list gave\n[${entries}]\nexpected\n[${expected}]\n${listed}")
endif()
if(NOT listed MATCHES "\n +O plano de contas da empresa como a grade o mostra")
  message(SEND_ERROR "report --list shows no description:\n${listed}")
endif()

# A report by name, as a PDF.
expect(0 "report: Plano de Contas\npages: 1\nwritten: ${WORK}/plano.pdf\n" ""
       report ${company} "Plano de Contas" ${WORK}/plano.pdf --reports ${SHIPPED})
execute_process(COMMAND pdftotext -layout ${WORK}/plano.pdf - OUTPUT_VARIABLE text)
foreach(expected_text "Relatórios Ltda" "CNPJ 11.222.333/0001-81" "1.2.1.1" "Caixa" "PASSIVO" "Credora" "Página 1 de 1" "Total de contas: 7")
  string(FIND "${text}" "${expected_text}" at)
  if(at LESS 0)
    message(SEND_ERROR "no \"${expected_text}\" in the PDF:\n${text}")
  endif()
endforeach()

# The chart's order and filters, read from the CSV export (the accounts' rows
# start with their classification; the name, indented by its level, is the
# next text).
function(expect_rows expected)
  execute_process(COMMAND ${TOOL} report ${company} ${SHIPPED}/Plano\ de\ Contas/PlanoContas.fr3 ${WORK}/plano.csv ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  file(STRINGS ${WORK}/plano.csv rows REGEX "^[0-9.]+;")
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^[0-9.]+;+([^;]*);.*$" "\\1" name "${row}")
    list(APPEND names "${name}")
  endforeach()
  string(JOIN "|" names ${names})
  if(NOT status EQUAL 0 OR NOT names STREQUAL expected)
    message(SEND_ERROR "report ${ARGN}: status ${status} [${errors}]\n[${names}]\nexpected\n[${expected}]")
  endif()
endfunction()
expect_rows("ATIVO|Ativo Circulante|Disponível|Caixa|Bancos|PASSIVO|Circulante")
expect_rows("ATIVO|Ativo Circulante|Bancos|Caixa|Circulante|Disponível|PASSIVO" --order name)
expect_rows("ATIVO|PASSIVO" --level 1)
expect_rows("Disponível|Caixa|Bancos" --branch 1.2.1)
expect_rows("Disponível" --branch 121 --level 3 --format csv)

# The other formats.
expect(0 "report: Contas por Nível e Tipo\npages: 1\nwritten: ${WORK}/niveis.xlsx\n" ""
       report ${company} ContasPorNivelETipo ${WORK}/niveis.xlsx --reports ${SHIPPED})
expect(0 "report: Cadastro da Empresa\npages: 1\nwritten: ${WORK}/empresa.png\n" ""
       report ${company} "cadastro da empresa" ${WORK}/empresa.png --reports ${SHIPPED})
expect(0 "report: Plano de Contas\npages: 1\nwritten: ${WORK}/plano.out\n" ""
       report ${company} "Plano de Contas" ${WORK}/plano.out --format txt --reports ${SHIPPED})
file(READ ${WORK}/plano.out text)
if(NOT text MATCHES "1\\.2\\.1\\.1 +Caixa +Analítica +Devedora")
  message(SEND_ERROR "the text export lacks the Caixa row:\n${text}")
endif()

# Errors.
expect(1 "" "No company folder ${WORK}/NADA\n" report ${WORK}/NADA "Plano de Contas" ${WORK}/x.pdf)
expect(1 "" "No report template Balanço (neither a file nor a report of ${SHIPPED})\n"
       report ${company} Balanço ${WORK}/x.pdf --reports ${SHIPPED})
expect(2 "" "orvel-tool: --format takes pdf, csv, txt, html, png or xlsx\nUsage: orvel-tool report FOLDER TEMPLATE OUTPUT [--format pdf|csv|txt|html|png|xlsx] [--order classification|name|last-level] [--level N] [--branch CLASSIFICATION] [--show-hidden] [--reports FOLDER] | report --list [--reports FOLDER]\n"
       report ${company} "Plano de Contas" ${WORK}/x.pdf --format doc --reports ${SHIPPED})
file(WRITE ${WORK}/quebrado.fr3 "<Report><Band type=\"Nada\"/></Report>")
expect(1 "" "O modelo de relatório \"${WORK}/quebrado.fr3\" não pôde ser lido: tipo de banda desconhecido: \"Nada\" (linha 1).\n"
       report ${company} ${WORK}/quebrado.fr3 ${WORK}/x.pdf)
if(EXISTS ${WORK}/x.pdf)
  message(SEND_ERROR "a failed report wrote its output")
endif()
