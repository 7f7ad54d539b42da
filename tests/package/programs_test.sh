#!/usr/bin/env bash
# The programs as a person runs them, from a folder holding orvel and
# orvel-tool: their --version and --help without a display, an unknown switch,
# then a first company made from the shipped demo companies, checked, opened
# by orvel offscreen and closed by a termination request, which saves the
# session as a normal exit does.
#
# programs_test.sh BIN_FOLDER installed|build
#   installed: the programs must keep everything in the per-user folders of a
#              temporary home (the base folder $XDG_DATA_HOME/Orvel);
#   build:     run from the build folder, the base folder comes from Orvel.ini.
set -euo pipefail
bin=$(cd "$1" && pwd)
mode=$2
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$("$bin/orvel-tool" version)
[ "$("$bin/orvel-tool" --version)" = "orvel-tool $version" ] || fail "orvel-tool --version"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/orvel" --version)" = "orvel $version" ] || fail "orvel --version"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/orvel" --help) || fail "orvel --help failed"
for line in "Uso: orvel" "-h, --help" "-v, --version"; do
  grep -qF -- "$line" <<<"$help" || fail "orvel --help lacks '$line': $help"
done
status=0
QT_QPA_PLATFORM=offscreen "$bin/orvel" --nao-existe 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -qF "opção desconhecida: --nao-existe" "$work/err" || fail "unknown switch: status $status, $(cat "$work/err")"

# A temporary person: home, settings and data folders of their own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
unset ORVEL_INI
mkdir -p "$HOME"
if [ "$mode" = installed ]; then
  base=$XDG_DATA_HOME/Orvel/
  folders=$("$bin/orvel-tool" folders)
  grep -qx "installed: yes" <<<"$folders" || fail "not seen as installed: $folders"
  grep -qx "base: $base" <<<"$folders" || fail "base folder is not the per-user folder: $folders"
  grep -qx "written beside the program: $base" <<<"$folders" || fail "writes beside itself: $folders"
  "$bin/orvel-tool" demo-companies PEQUENA >/dev/null || fail "demo-companies"
else
  base=$work/base/
  mkdir -p "$XDG_CONFIG_HOME/Orvel"
  printf '[Iniciar]\nDiretorioBase=%s\n' "$base" > "$XDG_CONFIG_HOME/Orvel/Orvel.ini"
  "$bin/orvel-tool" demo-companies --base "$base" PEQUENA >/dev/null || fail "demo-companies"
fi
[ -d "$base/Dados/PEQUENA" ] || fail "demo company not created in $base/Dados"
"$bin/orvel-tool" check "$base/Dados/PEQUENA" > "$work/check" || fail "check: $(cat "$work/check")"
tail -1 "$work/check" | grep -qx ok || fail "check: $(cat "$work/check")"
if [ "$mode" = installed ]; then
  # The companion exports go to the per-user folder, from the shipped model.
  out=$("$bin/orvel-tool" export-brisum "$base/Dados/PEQUENA") || fail "export-brisum: $out"
  grep -qx "table ${base}Brisum/Plano.DAT" <<<"$out" || fail "export-brisum wrote elsewhere: $out"
  out=$("$bin/orvel-tool" export-kelvra "$base/Dados/PEQUENA") || fail "export-kelvra: $out"
  grep -qx "file ${base}Kelvra/Plano.txt" <<<"$out" || fail "export-kelvra wrote elsewhere: $out"
fi

# The only company opens without a question; the termination request comes
# once the program notes it (SIGTERM among the caught signals).
QT_QPA_PLATFORM=offscreen "$bin/orvel" 2>"$work/orvel.err" &
pid=$!
caught=0
for _ in $(seq 1 300); do
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  if (( 0x${mask:-0} & (1 << 14) )); then caught=1; break; fi
  sleep 0.1
done
[ "$caught" -eq 1 ] || fail "orvel did not start: $(cat "$work/orvel.err")"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "orvel ended with status $status: $(cat "$work/orvel.err")"
grep -qx "Codigo=PEQUENA" "$XDG_CONFIG_HOME/Orvel/Orvel.ini" ||
  fail "the session was not saved: $(cat "$XDG_CONFIG_HOME/Orvel/Orvel.ini")"
echo "ok"
