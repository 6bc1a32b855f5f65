#!/usr/bin/env bash
# Builds the Debian package from an already built tree (cpack, no second build),
# checks it with lintian, desktop-file-validate, appstreamcli and man, unpacks it
# into a scratch folder (never the machine's /usr) and runs the programs, the
# manual pages and the completion from there.
#   check_package.sh BUILD_DIR MAKE_SAMPLE_DB WORK_DIR
set -uo pipefail
build="$1" make_db="$2" work="$3"

failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man file; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$work"/cpack/corvelareader_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: no single corvelareader_*.deb: ${debs[*]}"
  exit 1
fi
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
[ "$(basename "$deb")" = "corvelareader_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"

# What the package asks of the system: the libraries it links, Qt's German texts.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
# A window built with its map needs the web engine and its helper process.
if grep -q '^CORVELA_MAP:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  for lib in libqt6webenginewidgets6 libqt6webenginecore6 libqt6webenginecore6-bin; do
    [[ ", $depends," == *", $lib"[\ ,]* ]] || fail "Depends lacks $lib: $depends"
  done
fi
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

# Lintian: neither errors nor warnings (its note on running as root is no finding).
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1
lintian_rc=$?
grep -v 'running with root privileges' "$work/lintian"
[ "$lintian_rc" -eq 0 ] || fail "lintian"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/corvela usr/bin/CorvelaReader usr/share/man/man1/corvela.1.gz usr/share/man/man1/CorvelaReader.1.gz \
  usr/share/applications/org.corvelareader.CorvelaReader.desktop \
  usr/share/metainfo/org.corvelareader.CorvelaReader.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/org.corvelareader.CorvelaReader.svg \
  usr/share/bash-completion/completions/corvela usr/share/zsh/vendor-completions/_corvela \
  usr/share/doc/corvelareader/copyright usr/share/doc/corvelareader/changelog.gz; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/org.corvelareader.CorvelaReader.png"
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "icon ${size}x${size}: $(file -b "$png")"
done

# The desktop entry and the metainfo, as software centres read them.
out=$(desktop-file-validate "$root/usr/share/applications/org.corvelareader.CorvelaReader.desktop" 2>&1)
[ -z "$out" ] || fail "desktop-file-validate: $out"
metainfo="$root/usr/share/metainfo/org.corvelareader.CorvelaReader.metainfo.xml"
appstreamcli validate --no-net --strict "$metainfo" >"$work/appstream" 2>&1 || { cat "$work/appstream"; fail "appstreamcli validate"; }
# The tree as a whole: the metainfo's desktop entry is there and fits it.
appstreamcli validate-tree --no-net --strict "$root" >"$work/appstream-tree" 2>&1 ||
  { cat "$work/appstream-tree"; fail "appstreamcli validate-tree"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
zcat "$root/usr/share/doc/corvelareader/changelog.gz" | head -1 | grep -q "^corvelareader ($version) " ||
  fail "the changelog's first entry is not $version"

# The manual pages: no warning from man, and every command and option of the
# tool's help described in corvela(1).
for page in corvela CorvelaReader; do
  warnings=$(man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page.1: $warnings"
done
corvela="$root/usr/bin/corvela"
MANWIDTH=200 man -l "$root/usr/share/man/man1/corvela.1.gz" 2>/dev/null | sed 's/^ *//' >"$work/corvela.txt"
for cmd in $("$corvela" help | awk '/^  corvela [a-z]/ { print $2 }'); do
  grep -q "^corvela $cmd" "$work/corvela.txt" || fail "corvela(1) has no synopsis of $cmd"
  [ "$cmd" = help ] && continue
  "$corvela" help "$cmd" | awk '/^Options:/ { on = 1; next } on && /^  -/ { sub(/^  /, ""); sub(/  .*/, ""); print }' |
    while read -r option; do
      grep -qxF -- "$option" "$work/corvela.txt" || grep -qF -- "$option  " "$work/corvela.txt" ||
        { echo "FAIL: corvela(1) does not describe \"$option\" of $cmd"; echo x >>"$work/man-missing"; }
    done
done
[ ! -e "$work/man-missing" ] || fail "corvela(1) misses options of the help"

# The programs, from the scratch folder, with the system's Qt.
[ "$("$corvela" --version)" = "corvela $version" ] || fail "corvela --version: $("$corvela" --version)"
"$make_db" --out "$work/pulsedb.sqlite" --seed 1 >/dev/null || fail "make_sample_db"
TZ=UTC0 "$corvela" list "$work/pulsedb.sqlite" >"$work/list" 2>&1 || fail "corvela list: $(cat "$work/list")"
[ "$(wc -l <"$work/list")" -eq 12 ] || fail "corvela list: $(wc -l <"$work/list") lines, not 12"
[ "$(head -1 "$work/list")" = $'1\t3-4-15 13:45:26\t3-4-15 14:26:09\t00:40:43' ] || fail "corvela list: $(head -1 "$work/list")"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/CorvelaReader" --screenshot "$work/window.png" "$work/pulsedb.sqlite" \
  >"$work/window.log" 2>&1 || fail "CorvelaReader --screenshot: $(cat "$work/window.log")"
file -b "$work/window.png" 2>&1 | grep -q '^PNG image data, [0-9]* x [0-9]*' || fail "window.png: $(file -b "$work/window.png")"

# Bash completion, as the shell calls it.
source "$(dirname "$0")/complete_words.sh"
mkdir -p "$work/cwd"
touch "$work/cwd/pulsedb.sqlite" "$work/cwd/my training.gpx"
check_completions "$root/usr/share/bash-completion/completions/corvela" "$work/cwd" <<'CASES' || fail "bash completion"
corvela ex|export
corvela |--version chart export help journal laps list records samples show summary trend
corvela help s|samples show summary
corvela show pulsedb.sqlite --f|--format --from
corvela show pulsedb.sqlite --format |csv json text
corvela export pulsedb.sqlite --format |fit gpx html tcx
corvela export pulsedb.sqlite --gps |auto off on
corvela chart pulsedb.sqlite --view o|overlay
corvela summary pulsedb.sqlite --h|--help --hr-max --hr-rest
corvela export pulsedb.sqlite --training |
corvela export --training 2 p|pulsedb.sqlite
corvela export pulsedb.sqlite --out m|my training.gpx
corvela list pulsedb.sqlite |--help -h
CASES
if command -v zsh >/dev/null; then
  zsh -n "$root/usr/share/zsh/vendor-completions/_corvela" || fail "zsh -n _corvela"
else
  echo "zsh is not installed: the zsh completion's syntax is not checked"
fi

echo "package: $failed failed"
[ "$failed" -eq 0 ]
