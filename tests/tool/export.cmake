# orvel-tool export run as a user runs it: the bytes of the files it writes,
# its errors and exit status, on companies made in a scratch folder.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)

# The Windows-1252 bytes, in hexadecimal, of a text written here in UTF-8
# (its letters with accents are those of Latin-1).
function(win1252_hex text out)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(result "")
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR i "${i} + 2")
    if(byte STREQUAL "c3")
      string(SUBSTRING "${hex}" ${i} 2 next)
      math(EXPR i "${i} + 2")
      math(EXPR value "0x${next} + 64" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${value}" 2 -1 byte)
    endif()
    string(APPEND result "${byte}")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Checks that the file holds exactly these bytes.
function(expect_file file text)
  win1252_hex("${text}" wanted)
  file(READ ${file} got HEX)
  if(NOT got STREQUAL wanted)
    message(SEND_ERROR "${file}\n  bytes ${got}\n  expected ${wanted}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(list ${WORK}/accounts.csv)
file(WRITE ${list} "code;name;synthetic_or_analytic;nature\n1;ATIVO;S;D\n12;Disponível;S;\n121;Caixa e Bancos;S;\n1211;Caixa;A;\n2;PASSIVO;;C\n")
set(details ${WORK}/details.csv)
file(WRITE ${details} "code;column;value\n1211;Funcao;Dinheiro em espécie.\n2;Status;1\n")
expect(0 "accounts: 5\nadded parents: 0\nversion: 4.2\n" "" create-company ${WORK}/EMP --from ${list} --details ${details})

# Fixed width, the fields in the order given, titles cut to their columns.
expect(0 "" "" export ${WORK}/EMP ${WORK}/fixo.txt --fields "Nível,Classificação,Analítica,Função")
string(REPEAT " " 9 nivel)       # after one digit, in a column of 10
string(REPEAT " " 10 vazio)      # an empty memo
foreach(width 17 23 25 27 29)    # after the classification, in a column of 30
  string(REPEAT " " ${width} c${width})
endforeach()
expect_file(${WORK}/fixo.txt
  "Nível     Classificação${c17}AFunção    \r\n1${nivel}1${c29}N${vazio}\r\n2${nivel}1.2${c27}N${vazio}\r\n3${nivel}1.2.1${c25}N${vazio}\r\n4${nivel}1.2.1.1${c23}SDinheiro e\r\n")
# Delimited, by name, down to level 2, hidden accounts shown: an empty
# memo between its qualifiers, a small integer quoted.
expect(0 "" "" export ${WORK}/EMP ${WORK}/saida/delimitado.csv --format delimited --separator semicolon
       --fields "Nome,Função,Status" --order name --level 2 --show-hidden --no-titles)
expect_file(${WORK}/saida/delimitado.csv "\"ATIVO\";\"\";\"0\"\r\n\"Disponível\";\"\";\"0\"\r\n\"PASSIVO\";\"\";\"1\"\r\n")
# A branch, tabs and no qualifier.
expect(0 "" "" export ${WORK}/EMP ${WORK}/ramo.txt --format delimited --separator tab --qualifier none
       --branch 1.2.1 --fields "Classificação Sem Máscara,Nome,Sintética")
expect_file(${WORK}/ramo.txt "Classificação Sem Máscara\tNome\tSintética\r\n121\tCaixa e Bancos\t1.2\r\n1211\tCaixa\t1.2.1\r\n")

# The defaults: every field in fixed width (372 characters) with titles, the
# hidden account left out.
expect(0 "" "" export ${WORK}/EMP ${WORK}/todos.txt)
file(SIZE ${WORK}/todos.txt size)
if(NOT size EQUAL 1870)
  message(SEND_ERROR "todos.txt holds ${size} bytes, not 5 lines of 374")
endif()

# Errors: an old company is refused and left as it was; unknown labels and
# destinations that cannot be made.
expect(0 "accounts: 5\nadded parents: 0\nversion: 4.1\n" "" create-company ${WORK}/V41 --from ${list} --version 4.1)
expect(1 "" "The chart of ${WORK}/V41 is at version 4.1: open it in Orvel once (which upgrades it), then export\n"
       export ${WORK}/V41 ${WORK}/v41.txt)
expect(1 "" "No company folder ${WORK}/X\n" export ${WORK}/X ${WORK}/x.txt)
expect(1 "" "No field labelled \"Saldo\" (the fields: Classificação, Classificação Sem Máscara, Nome, Analítica, Natureza, Sintética, Sintética Sem Máscara, Nível, Função, Funcionamento, Observação, Comentário Dodoza Brasil, Exemplo Dodoza Brasil, Legislação Dodoza Brasil, Comentário Vurarezev, Exemplo Vurarezev, Legislação Vurarezev, Tipo, Class.Anterior, Status)\n"
       export ${WORK}/EMP ${WORK}/x.txt --fields "Nome,Saldo")
expect(1 "" "Não foi possível criar o arquivo \"${WORK}/ramo.txt/x.txt\": pasta inexistente.\n"
       export ${WORK}/EMP ${WORK}/ramo.txt/x.txt)
set(usage "Usage: orvel-tool export FOLDER OUTPUT [--fields \"Label,Label,...\"] [--format fixed|delimited] [--separator comma|semicolon|tab|space] [--qualifier double|single|none] [--no-titles] [--order classification|name|last-level] [--level N] [--branch CLASSIFICATION] [--show-hidden]\n")
expect(2 "" "orvel-tool: --separator takes one of comma, semicolon, space, tab\n${usage}"
       export ${WORK}/EMP ${WORK}/x.txt --separator pipe)
if(EXISTS ${WORK}/x.txt OR EXISTS ${WORK}/v41.txt)
  message(SEND_ERROR "a failed export left a file behind")
endif()
