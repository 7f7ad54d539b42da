# create-company, generate-chart and check run as a user runs them: output,
# errors and exit status, on companies made in a scratch folder.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(list ${WORK}/accounts.csv)
file(WRITE ${list} "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n121;Disponível;S;\n1211;Caixa;A;\n2;PASSIVO;;C\n")
set(details ${WORK}/details.csv)
file(WRITE ${details} "code;column;value\n1211;Tipo;3\n1211;Funcao;Dinheiro em espécie.\n")
file(WRITE ${WORK}/bad.csv "code;column;value\n9;Tipo;1\n")

# A current company, checked twice: the check leaves it as it was.
expect(0 "accounts: 5\nadded parents: 1\nversion: 4.2\n" ""
       create-company ${WORK}/NOVA --from ${list} --details ${details} --tipo 1 --name "Nova Ltda")
expect(0 "accounts: 5\nversion: 4.2\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 5 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/NOVA)
expect(0 "accounts: 5\nversion: 4.2\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 5 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/NOVA/)

# An old company: the check upgrades a copy, never the company.
expect(0 "accounts: 5\nadded parents: 1\nversion: 3.0 (first file format)\n" ""
       create-company ${WORK}/VELHA --from ${list} --version 3.0 --first-format)
expect(0 "accounts: 5\nversion: 4.2\nupgraded from: 3.0 (first file format)\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 5 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/VELHA)
expect(0 "accounts: 5\nversion: 4.2\nupgraded from: 3.0 (first file format)\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 5 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/VELHA)
expect(0 "accounts: 5\nadded parents: 1\nversion: 4.1\n" "" create-company ${WORK}/V41 --from ${list} --version 4.1)
expect(0 "accounts: 5\nversion: 4.2\nupgraded from: 4.1\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 5 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/V41)

expect(0 "accounts: 40\nlevels: 12\n" "" generate-chart ${WORK}/GERADA --accounts 40 --seed 7 --name "Gerada")
expect(0 "accounts: 40\nversion: 4.2\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 40 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/GERADA)
# Beyond six accounts a thousand, the first level holds fewer than its share
# (six classes): the chart still has every account asked for.
expect(0 "accounts: 7000\nlevels: 12\n" "" generate-chart ${WORK}/GRANDE --accounts 7000)
expect(0 "accounts: 7000\nversion: 4.2\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 7000 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/GRANDE)
expect(0 "accounts: 5\nadded parents: 1\nversion: 4.2\n" "note: Orvel lists only company folders of at most 8 characters\n"
       create-company ${WORK}/NOME_LONGO --from ${list})

# Errors.
expect(1 "" "The folder ${WORK}/NOVA already exists and is not empty\n" create-company ${WORK}/NOVA --from ${list})
expect(1 "" "The folder ${WORK}/NOVA already exists and is not empty\n" generate-chart ${WORK}/NOVA --accounts 5)
expect(1 "" "unknown chart version '5.0' (3.0, 3.1, 4.0, 4.1 or 4.2)\n"
       create-company ${WORK}/X --from ${list} --version 5.0)
expect(1 "" "no account 9 for its Tipo\n" create-company ${WORK}/X --from ${list} --details ${WORK}/bad.csv)
expect(1 "" "Cannot read ${WORK}/missing.csv\n" create-company ${WORK}/X --from ${WORK}/missing.csv)
expect(1 "" "No company folder ${WORK}/X\n" check ${WORK}/X)
expect(1 "" "No chart table PlanoContas.DAT in ${WORK}\n" check ${WORK})
set(create_usage "Usage: orvel-tool create-company FOLDER --from CSV [--from CSV...] [--details CSV...] [--tipo N] [--name TEXT] [--trade-name TEXT] [--email TEXT] [--description TEXT] [--cnpj DIGITS] [--version 3.0|3.1|4.0|4.1|4.2] [--first-format]\n")
expect(2 "" "orvel-tool: create-company needs an account list (--from CSV)\n${create_usage}" create-company ${WORK}/X)
expect(2 "" "orvel-tool: --tipo takes a type code from 0 to 5\n${create_usage}" create-company ${WORK}/X --from ${list} --tipo 9)
expect(2 "" "orvel-tool: unknown option --format\n${create_usage}" create-company ${WORK}/X --from ${list} --format)
expect(2 "" "orvel-tool: --accounts takes a number of accounts above 0\nUsage: orvel-tool generate-chart FOLDER --accounts N [--seed S] [--name TEXT]\n"
       generate-chart ${WORK}/X)
expect(2 "" "orvel-tool: check takes one company folder\nUsage: orvel-tool check FOLDER\n" check)
if(EXISTS ${WORK}/X)
  message(SEND_ERROR "a failed command left ${WORK}/X behind")
endif()
