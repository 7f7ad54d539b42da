#!/usr/bin/env bash
# orvel-tool backup-company and restore-company end to end: the default
# archive under Backup/<code>/, ".bck", volumes, the files restored and the
# company passing orvel-tool check, and failures that leave it as it was.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
base="$work/base"
"$tool" demo-companies --base "$base" ANS > /dev/null
company="$base/Dados/ANS"
echo "fica" > "$company/nota.txt"
echo "velho" > "$company/PlanoContas.dbk"
mkdir "$company/Anexos"; echo "pdf" > "$company/Anexos/contrato.pdf"

# The default archive: base/Backup/ANS/BackupOrvel<14 digits>.bck, printed.
archive=$("$tool" backup-company "$base" ANS) || fail "backup-company"
[[ "$archive" =~ ^$base/Backup/ANS/BackupOrvel[0-9]{14}\.bck$ ]] || fail "default archive $archive"
[ -f "$archive" ] || fail "no archive at $archive"
grep -qa "planocontas.dbk" "$archive" && fail "*.??k taken"
grep -qa "contrato.pdf" "$archive" && fail "a subfolder taken"

# ".zip" becomes ".bck"; volumes of the size given, beside one another.
split=$("$tool" backup-company --volume-size 20000 "$base" ANS "$work/copia.zip") || fail "backup-company volumes"
[ "$split" = "$work/copia.bck" ] || fail "archive $split"
[ -f "$work/copia.002" ] || fail "no second volume"

# Restore: the files restored are printed; the others stay; the company is sound.
echo "mudado" > "$company/nota.txt"
restored=$("$tool" restore-company "$base" ANS "$split") || fail "restore-company"
[ "$restored" = "$(printf '%s\n' "$company/Auxiliar.DAT" "$company/Configuracoes.ini" "$company/PlanoContas.DAT" "$company/nota.txt")" ] \
  || fail "restored: $restored"
[ "$(cat "$company/nota.txt")" = "fica" ] || fail "nota.txt not restored"
[ "$(cat "$company/PlanoContas.dbk")" = "velho" ] || fail "a file of the company was lost"
[ "$(cat "$company/Anexos/contrato.pdf")" = "pdf" ] || fail "a subfolder was lost"
"$tool" check "$company" > "$work/check" || fail "check after restore: $(cat "$work/check")"

# Into a company that is not there yet.
"$tool" restore-company "$base" NOVA "$archive" > /dev/null || fail "restore-company into a new company"
"$tool" check "$base/Dados/NOVA" > /dev/null || fail "check of the new company"

# Failures: the message and status 1, the company as it was.
expect_failure() {
  local expected_text=$1; shift
  set +e
  "$tool" "$@" > /dev/null 2> "$work/stderr"
  local status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$* exited $status"
  grep -qF "$expected_text" "$work/stderr" || fail "$* said: $(cat "$work/stderr")"
}
before=$(cd "$company" && find . -type f -exec md5sum {} + | sort)
head -c 5000 "$archive" > "$work/cortado.bck"
expect_failure "Falhou ao restaurar o arquivo ou o usuário cancelou a operação!" restore-company "$base" ANS "$work/cortado.bck"
grep -qF "Nenhum arquivo da empresa foi alterado." "$work/stderr" || fail "no word on the company"
rm "$work/copia.003"
expect_failure "volume não encontrado" restore-company "$base" ANS "$work/copia.bck"
[ "$(cd "$company" && find . -type f -exec md5sum {} + | sort)" = "$before" ] || fail "the company changed"
[ -z "$(ls -A "$base/Dados" | grep -v '^ANS$\|^NOVA$')" ] || fail "left in Dados: $(ls -A "$base/Dados")"
expect_failure "não existe" backup-company "$base" XYZ
expect_failure "não existe" restore-company "$base" ANS "$work/nada.bck"
echo "orvel-tool backup-company and restore-company: ok"
