#!/usr/bin/env bash
# orvel-tool backup and restore end to end: volumes, restore modes, full
# paths, and the failures with their messages and exit status.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

company="$work/Dados/001"
mkdir -p "$company/Sub"
head -c 3000000 /dev/urandom > "$company/Anexo.bin"
for i in $(seq 1 20000); do printf '1.2.%d;Conta %d;ativo\r\n' "$i" "$i"; done > "$company/PlanoContas.DAT"
: > "$company/vazio.dat"
echo "dentro" > "$company/Sub/interno.txt"

# Backup in diskette-sized volumes, no prompt.
"$tool" backup --max-size 1400000 "$work/copia.bck" "$company/*.*" || fail "backup"
for volume in copia.bck copia.002 copia.003; do
  [ -f "$work/$volume" ] || fail "volume $volume missing"
  [ "$(stat -c %s "$work/$volume")" -le 1400000 ] || fail "volume $volume too large"
done

# Restore: the company's own files get their usual names, others come back
# in lower case; the subfolder was not taken.
"$tool" restore "$work/copia.bck" "$work/restaurado" || fail "restore"
cmp "$company/Anexo.bin" "$work/restaurado/anexo.bin" || fail "anexo.bin differs"
cmp "$company/PlanoContas.DAT" "$work/restaurado/PlanoContas.DAT" || fail "PlanoContas.DAT differs"
[ -f "$work/restaurado/vazio.dat" ] && [ ! -s "$work/restaurado/vazio.dat" ] || fail "vazio.dat"
[ "$(ls "$work/restaurado" | wc -l)" -eq 3 ] || fail "unexpected files: $(ls "$work/restaurado")"
# The date comes back to the packed form's two seconds.
age=$(( $(stat -c %Y "$company/PlanoContas.DAT") - $(stat -c %Y "$work/restaurado/PlanoContas.DAT") ))
[ "$age" -ge 0 ] && [ "$age" -lt 2 ] || fail "date off by $age s"

# A table replaced loses the write-ahead log of the file it replaces.
echo "log de outro arquivo" > "$work/restaurado/PlanoContas.DAT-wal"
"$tool" restore "$work/copia.bck" "$work/restaurado" || fail "restore over a table"
[ ! -e "$work/restaurado/PlanoContas.DAT-wal" ] || fail "the old log stayed beside the restored table"

# --mode no-overwrite keeps a file that is there; all replaces it.
echo "mudado" > "$work/restaurado/vazio.dat"
"$tool" restore --mode no-overwrite "$work/copia.bck" "$work/restaurado" || fail "restore no-overwrite"
[ "$(cat "$work/restaurado/vazio.dat")" = "mudado" ] || fail "no-overwrite replaced a file"
"$tool" restore --mode all "$work/copia.bck" "$work/restaurado" || fail "restore all"
[ ! -s "$work/restaurado/vazio.dat" ] || fail "all kept a file"

# Every level and every mode by its name.
for level in fastest none default max; do
  "$tool" backup --level "$level" "$work/n.bck" "$company/PlanoContas.DAT" || fail "backup --level $level"
  "$tool" restore "$work/n.bck" "$work/nivel-$level" || fail "restore after --level $level"
  cmp "$company/PlanoContas.DAT" "$work/nivel-$level/PlanoContas.DAT" || fail "--level $level round trip"
done
for mode in all no-overwrite newer existing existing-newer; do
  "$tool" restore --mode "$mode" "$work/n.bck" "$work/restaurado" || fail "restore --mode $mode"
done

# Recursive pattern, title, level and --full-path.
"$tool" backup --level fastest --no-file-list --title "Cópia" "$work/sub.bck" "$company/*.txt /s" || fail "backup /s"
"$tool" restore --full-path "$work/sub.bck" "$work/completo" || fail "restore --full-path"
# The title (the archive's file name unless given) and the file list (on unless refused).
title_of() { tail -c +5 "$1" | head -c "$(od -An -tu4 -N4 "$1" | tr -d ' ')"; }
[ "$(title_of "$work/copia.bck")" = "copia.bck" ] || fail "default title: $(title_of "$work/copia.bck")"
[ "$(title_of "$work/sub.bck")" = "Cópia" ] || fail "--title: $(title_of "$work/sub.bck")"
grep -qa "FILE:LIST" "$work/copia.bck" || fail "no file list by default"
! grep -qa "FILE:LIST" "$work/sub.bck" || fail "--no-file-list still wrote the list"
lower=$(echo "$company/Sub/interno.txt" | tr 'A-Z' 'a-z')
cmp "$company/Sub/interno.txt" "$work/completo$lower" || fail "full path restore"

# Failures: message on standard error, status 1; usage errors status 2.
expect_failure() {
  local expected_status=$1 expected_text=$2; shift 2
  set +e
  "$tool" "$@" 2> "$work/stderr"
  local status=$?
  set -e
  [ "$status" -eq "$expected_status" ] || fail "$* exited $status"
  grep -qF "$expected_text" "$work/stderr" || fail "$* said: $(cat "$work/stderr")"
}
printf 'lixo' > "$work/lixo.bck"
expect_failure 1 "Erro ao ler o pacote" restore "$work/lixo.bck" "$work/x"
rm "$work/copia.003"
expect_failure 1 "volume não encontrado" restore "$work/copia.bck" "$work/y"
expect_failure 1 "Erro ao gravar no pacote" backup "$work/nao/existe.bck" "$company/*.*"
expect_failure 1 "arquivo não encontrado" restore "$work/nada.bck" "$work/z"
expect_failure 2 "unknown level" backup --level maximo "$work/a.bck" "$company/*.*"
expect_failure 2 "unknown mode" restore --mode tudo "$work/copia.bck" "$work/z"
echo "orvel-tool backup and restore: ok"
