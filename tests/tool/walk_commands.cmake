# orvel-tool export-brisum, export-kelvra and adjust run as a user runs them,
# on a company made in a scratch folder: what they print, the unit's bytes,
# the view options, and the errors.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(list ${WORK}/accounts.csv)
file(WRITE ${list} "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n11;Operações com o Exterior;S;\n111;Bancos no exterior;A;\n12;Disponível;S;\n121;Caixa D'Água;A;\n2;PASSIVO;S;C\n")
set(details ${WORK}/details.csv)
file(WRITE ${details} "code;column;value\n121;Funcionamento;Texto (continua na folha seguinte...) fim\n2;Status;1\n")
expect(0 "accounts: 6\nadded parents: 0\nversion: 4.2\n" "" create-company ${WORK}/EMP --from ${list} --details ${details})

# The unit of the shown accounts (the hidden one left out), an apostrophe
# doubled, Windows-1252 and CR LF.
expect(0 "written 5\nfile ${WORK}/saida/Plano.txt\n" "" export-kelvra ${WORK}/EMP ${WORK}/saida/Plano.txt)
file(READ ${WORK}/saida/Plano.txt unit HEX)
string(HEX "    AppendRecord(['01/01/2007','121','Caixa D''" caixa)
if(NOT unit MATCHES "${caixa}c1677561275d293b0d0a" OR NOT unit MATCHES "656e642e0d0a$")
  message(SEND_ERROR "the unit lacks the Caixa line or its end:\n${unit}")
endif()
expect(0 "written 2\nfile ${WORK}/saida/Plano.txt\n" "" export-kelvra ${WORK}/EMP ${WORK}/saida/Plano.txt --level 1 --show-hidden)
# A file that cannot be written leaves the previous one whole.
file(READ ${WORK}/saida/Plano.txt before HEX)
file(MAKE_DIRECTORY ${WORK}/saida/Plano.txt.tmp)
expect(1 "" "Não foi possível criar o arquivo \"${WORK}/saida/Plano.txt.tmp\": o nome indicado é uma pasta.\n"
       export-kelvra ${WORK}/EMP ${WORK}/saida/Plano.txt)
file(READ ${WORK}/saida/Plano.txt after HEX)
if(NOT before STREQUAL after)
  message(SEND_ERROR "a failed export changed the previous unit")
endif()

# The bookkeeping table from the shipped model, for a branch.
expect(0 "written 2\ntable ${WORK}/Brisum/Plano.DAT\n" "" export-brisum ${WORK}/EMP ${WORK}/Brisum --branch 1.2)

# The adjustments, each printing what it changed or deleted.
expect(0 "changed 1\n" "" adjust ${WORK}/EMP continua)
expect(0 "changed 0\n" "" adjust ${WORK}/EMP continua)
expect(0 "deleted 2\n" "" adjust ${WORK}/EMP exterior)
expect(0 "written 3\nfile ${WORK}/saida/outro.txt\n" "" export-kelvra ${WORK}/EMP ${WORK}/saida/outro.txt)
foreach(adjustment synthetics analytics level7)
  expect(0 "changed 0\n" "" adjust ${WORK}/EMP ${adjustment} --order name)
endforeach()

# Errors.
expect(0 "accounts: 6\nadded parents: 0\nversion: 4.1\n" "" create-company ${WORK}/V41 --from ${list} --version 4.1)
expect(1 "" "The chart of ${WORK}/V41 is at version 4.1: open it in Orvel once (which upgrades it), then export\n"
       export-brisum ${WORK}/V41 ${WORK}/Brisum)
expect(1 "" "No company folder ${WORK}/X\n" adjust ${WORK}/X synthetics)
set(usage "Usage: orvel-tool adjust FOLDER synthetics|analytics|continua|exterior|level7 [--allow-ans] [--order classification|name|last-level] [--level N] [--branch CLASSIFICATION] [--show-hidden]\n")
expect(2 "" "orvel-tool: adjust takes one of synthetics, analytics, continua, exterior, level7\n${usage}"
       adjust ${WORK}/EMP nivel13)
expect(2 "" "orvel-tool: --order takes one of classification, last-level, name\n${usage}"
       adjust ${WORK}/EMP synthetics --order nome)
