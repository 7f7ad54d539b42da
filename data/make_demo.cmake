# Makes the demo companies of the program folder's Dados/ with orvel-tool
# (cmake -P, run by every build). A company is made when it is missing, and
# made again when what it is made from changes (its source files, its
# options, the tool) - unless it has changed since the build made it: a
# company edited in the program, or an old company the program has upgraded,
# is kept, with a note saying how to get the new one.
#
# TOOL: orvel-tool; SOURCES: this folder; DATA_FOLDER: <program folder>/Dados;
# WORK: the build's scratch folder for this data.

# The contents of a company folder: each file's name and checksum.
function(folder_fingerprint folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(fingerprint "")
  foreach(name IN LISTS files)
    file(SHA256 ${folder}/${name} sum)
    string(APPEND fingerprint "${name}=${sum};")
  endforeach()
  string(SHA256 fingerprint "${fingerprint}")
  set(${out} ${fingerprint} PARENT_SCOPE)
endfunction()

# What a company is made from: the tool, the options and the files they name.
function(sources_signature out)
  file(SHA256 ${TOOL} signature)
  foreach(arg IN LISTS ARGN)
    string(APPEND signature ";${arg}")
    if(EXISTS ${arg} AND NOT IS_DIRECTORY ${arg})
      file(SHA256 ${arg} sum)
      string(APPEND signature "=${sum}")
    endif()
  endforeach()
  string(SHA256 signature "${signature}")
  set(${out} ${signature} PARENT_SCOPE)
endfunction()

function(demo_company code)
  set(folder ${DATA_FOLDER}/${code})
  set(stamp ${WORK}/${code}.stamp)
  sources_signature(signature ${ARGN})
  if(EXISTS ${folder})
    if(NOT EXISTS ${stamp})
      return()  # not made by the build: never touched
    endif()
    file(STRINGS ${stamp} made)
    list(GET made 0 made_from)
    list(GET made 1 made_as)
    if(made_from STREQUAL signature)
      return()  # up to date
    endif()
    folder_fingerprint(${folder} now)
    if(NOT now STREQUAL made_as)
      message(NOTICE "Demo company ${code} has changed since the build made it, so it is kept as it is. "
                     "Delete ${folder} and build again to get the new one.")
      return()
    endif()
  endif()

  # Made beside, then put in place: a failure leaves the old company.
  set(new ${WORK}/new/${code})
  file(REMOVE_RECURSE ${new})
  execute_process(COMMAND ${TOOL} create-company ${new} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE ${new})
    message(FATAL_ERROR "Demo company ${code} could not be made:\n${output}${errors}")
  endif()
  file(REMOVE_RECURSE ${folder})
  file(RENAME ${new} ${folder})
  folder_fingerprint(${folder} fingerprint)
  file(WRITE ${stamp} "${signature}\n${fingerprint}\n")
  string(REGEX MATCH "accounts: [0-9]+" accounts "${output}")
  message(STATUS "Demo company ${code} made (${accounts})")
endfunction()

file(MAKE_DIRECTORY ${DATA_FOLDER} ${WORK})

set(ans_lists --from ${SOURCES}/ans-accounts-sample.csv --from ${SOURCES}/ans-demo-accounts.csv)
demo_company(ANS ${ans_lists} --details ${SOURCES}/ans-demo-details.csv --tipo 1
             --name "Operadora Demonstração Saúde Ltda" --trade-name "Demo ANS"
             --email "contabilidade@operadora-demo.example" --cnpj 11222333000181
             --description "Operadora fictícia com o plano de contas padrão da ANS, para demonstração.")
# A revised standard chart: the ANS accounts with the revisions of a
# (fictitious) new edition, to compare the ANS company with.
demo_company(PADRAO --from ${SOURCES}/ans-accounts-sample.csv --from ${SOURCES}/ans-padrao-contas.csv
             --details ${SOURCES}/ans-padrao-revisoes.csv --tipo 1
             --name "Plano Padrão ANS - Revisão de Demonstração" --trade-name "Padrão ANS revisado"
             --description "Plano de contas padrão da ANS com as alterações de uma revisão fictícia, para comparar com a empresa ANS.")
demo_company(PEQUENA --from ${SOURCES}/pequena-accounts.csv
             --name "Sorriso Pleno Odontologia Ltda" --trade-name "Sorriso Pleno"
             --email "adm@sorrisopleno.example" --cnpj 45997418000153 --description "Pequena operadora odontológica com plano de contas próprio.")
demo_company(ANTIGA ${ans_lists} --version 3.0 --first-format
             --name "Operadora Antiga Assistência Médica S.A." --trade-name "Antiga"
             --description "Empresa gravada por uma versão antiga: o programa atualiza as tabelas na primeira abertura.")

# The program folder's other data folders, filled by other parts of the build
# when they have something to put there.
file(MAKE_DIRECTORY ${DATA_FOLDER}/../Relatorios ${DATA_FOLDER}/../Modelo)
