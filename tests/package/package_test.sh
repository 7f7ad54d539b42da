#!/usr/bin/env bash
# The Debian package: made and linted as scripts/package makes it, its
# contents, then unpacked into a temporary root and run from there as an
# installed program, which must write nothing into its own folders.
#
# package_test.sh SOURCE_FOLDER BUILD_FOLDER
set -euo pipefail
source_folder=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian help2man rsvg-convert desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: missing ${missing[*]} (scripts/install-deps installs them; then configure the build again)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$source_folder/packaging/build-deb" "$build") || fail "the package was not made"
[ -f "$deb" ] || fail "no package at '$deb'"
version=$(dpkg-deb --field "$deb" Version)
[ "$(basename "$deb")" = "orvel_${version}_amd64.deb" ] || fail "package file name $(basename "$deb")"
grep -q "libqt6widgets6" <<<"$(dpkg-deb --field "$deb" Depends)" || fail "dependencies not taken from the shared libraries"

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/orvel ./usr/bin/orvel-tool \
    ./usr/share/orvel/Relatorios/ ./usr/share/orvel/Modelo/Plano.DAT \
    ./usr/share/orvel/Dados/ANS/PlanoContas.DAT ./usr/share/orvel/Dados/PEQUENA/Configuracoes.ini \
    ./usr/share/orvel/Dados/ANTIGA/PlanoContas.DAT \
    ./usr/share/applications/orvel.desktop ./usr/share/metainfo/example.lorvantix.orvel.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/orvel.svg ./usr/share/icons/hicolor/48x48/apps/orvel.png \
    ./usr/share/man/man1/orvel.1.gz ./usr/share/man/man1/orvel-tool.1.gz \
    ./usr/share/doc/orvel/copyright ./usr/share/doc/orvel/changelog.gz; do
  grep -qxF -- "$path" <<<"$contents" || fail "the package lacks $path"
done
# Only what the build made for the package: no upgrade logs or lock files of
# demo companies that were opened.
if grep -E '/Dados/.*(\.log|\.lck|-journal|-wal)$' <<<"$contents"; then fail "working files in the demo companies"; fi

root=$work/root
dpkg-deb --extract "$deb" "$root"
changelog_version=$(zcat "$root/usr/share/doc/orvel/changelog.gz" | head -1 | sed -n 's/^orvel (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "changelog's last entry is $changelog_version, the package is $version"
desktop-file-validate "$root/usr/share/applications/orvel.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.lorvantix.orvel.metainfo.xml" ||
  fail "AppStream metainfo"
for page in orvel orvel-tool; do
  text=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err") || fail "man $page"
  [ ! -s "$work/man.err" ] || fail "man $page: $(cat "$work/man.err")"
  grep -q "orvel" <<<"$text" || fail "man $page is empty"
done

touch "$work/before-run"
sleep 1
bash "$source_folder/tests/package/programs_test.sh" "$root/usr/bin" installed || fail "the installed programs"
changed=$(find "$root" -newer "$work/before-run" -print)
[ -z "$changed" ] || fail "the installed program wrote into its own folders: $changed"
echo "ok: $(basename "$deb")"
