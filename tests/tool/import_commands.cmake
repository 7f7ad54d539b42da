# import-accounts and import-annex run as a user runs them, on a company made
# in a scratch folder: what they print, their errors and exit status.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/accounts.csv "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n11;Circulante;S;D\n111;Disponível;S;D\n1111;Caixa;S;D\n")
expect(0 "accounts: 4\nadded parents: 0\nversion: 4.2\n" "" create-company ${WORK}/EMP --from ${WORK}/accounts.csv)

file(WRITE ${WORK}/contas.txt "0,\"CAIXA GERAL\",A,1.1.1.1.1,D,,,5,,,\r\n1,\"Excluída\",A,1.1.1.1.2,D,,,5,,,X\r\n")
expect(0 "added 1\nchanged 0\nskipped 1\n" "" import-accounts ${WORK}/EMP ${WORK}/contas.txt)
# Missing synthetics only with --fill-missing: 1.1.1.1.3 is created on the way.
file(WRITE ${WORK}/fundo.txt "0,\"Fundo fixo\",A,1.1.1.1.3.1,D,,,6,,,\n")
expect(0 "added 2\nchanged 0\nskipped 0\n" "" import-accounts ${WORK}/EMP ${WORK}/fundo.txt --fill-missing)
# The failing line is named; the accounts before it stay.
file(WRITE ${WORK}/repetida.txt "0,\"Bancos\",A,1.1.1.1.4,D,,,5,,,\n0,\"Caixa de novo\",A,1.1.1.1.1,D,,,5,,,\n")
expect(1 "" "Linha 2: A classificação 1.1.1.1.1 já existe!\n" import-accounts ${WORK}/EMP ${WORK}/repetida.txt)
expect(0 "accounts: 8\nversion: 4.2\ntable Auxiliar.DAT: 1 records, version 1.0, format 2.0, integrity ok\ntable PlanoContas.DAT: 8 records, version 4.2, format 2.0, integrity ok\nok\n" "" check ${WORK}/EMP)

# The annex: the entry reaches 1111; 999 names no account. A second run marks
# the account, a third leaves it alone.
file(WRITE ${WORK}/anexo.txt "PLANO DE CONTAS\nCLASSIFICAÇÃO\n| CÓDIGOS |\n| 1111 |\n| 999 |\nCONCEITUAÇÃO\nFUNÇÃO\nDinheiro em caixa.")
expect(0 "added 0\nchanged 1\nskipped 1\n" "" import-annex ${WORK}/EMP ${WORK}/anexo.txt)
expect(0 "added 0\nchanged 1\nskipped 1\n" "" import-annex ${WORK}/EMP ${WORK}/anexo.txt)
expect(0 "added 0\nchanged 0\nskipped 2\n" "" import-annex ${WORK}/EMP ${WORK}/anexo.txt)

# Errors.
expect(1 "" "Não foi possível ler o arquivo \"${WORK}/nada.txt\"!\n" import-annex ${WORK}/EMP ${WORK}/nada.txt)
expect(1 "" "No company folder ${WORK}/X\n" import-accounts ${WORK}/X ${WORK}/contas.txt)
expect(2 "" "orvel-tool: import-accounts takes a company folder and a file\nUsage: orvel-tool import-accounts FOLDER FILE [--fill-missing] [--allow-ans]\n"
       import-accounts ${WORK}/EMP)
expect(2 "" "orvel-tool: unknown option --all\nUsage: orvel-tool import-annex FOLDER FILE [--fill-missing] [--allow-ans]\n"
       import-annex ${WORK}/EMP ${WORK}/anexo.txt --all)
