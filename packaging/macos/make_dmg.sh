#!/usr/bin/env bash
# Makes the disk image CorvelaReader-<version>.dmg from a macOS build: the
# application bundle with Qt's frameworks, SQLite and Qt's German texts inside
# (macdeployqt), corvela beside the window in Contents/MacOS, the icon, and a
# link to /Applications to drag it onto. Needs Xcode's tools, Qt's macdeployqt
# and rsvg-convert (Homebrew's librsvg).
#   packaging/macos/make_dmg.sh BUILD_DIR OUT_DIR
set -euo pipefail
build="$1" out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
macdeployqt="${MACDEPLOYQT:-$(command -v macdeployqt || echo "$(brew --prefix qt)/bin/macdeployqt")}"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/install" >/dev/null
mkdir -p "$stage/image" "$out"
app="$stage/image/CorvelaReader.app"
mv "$stage/install/CorvelaReader.app" "$app"
cp "$stage/install/bin/corvela" "$app/Contents/MacOS/corvela"
plist="$app/Contents/Info.plist"
version="$(/usr/libexec/PlistBuddy -c 'Print :CFBundleShortVersionString' "$plist")"

# The icon from the same drawing as on Linux, in the sizes a .icns holds.
iconset="$stage/CorvelaReader.iconset"
mkdir -p "$iconset"
for size in 16 32 128 256 512; do
  rsvg-convert -w "$size" -h "$size" -o "$iconset/icon_${size}x${size}.png" "$here/../icons/org.corvelareader.CorvelaReader.svg"
  rsvg-convert -w $((size * 2)) -h $((size * 2)) -o "$iconset/icon_${size}x${size}@2x.png" \
    "$here/../icons/org.corvelareader.CorvelaReader.svg"
done
iconutil -c icns -o "$app/Contents/Resources/CorvelaReader.icns" "$iconset"

# Qt's frameworks and plugins (Qt WebEngine with its helper process for the
# map), and every library outside the system, into the bundle; corvela's chart paints on the offscreen platform, so that plugin too.
plugins="$(qtpaths --query QT_INSTALL_PLUGINS 2>/dev/null || "$(brew --prefix qt)/bin/qtpaths" --query QT_INSTALL_PLUGINS)"
mkdir -p "$app/Contents/PlugIns/platforms"
cp "$plugins/platforms/libqoffscreen.dylib" "$app/Contents/PlugIns/platforms/"
"$macdeployqt" "$app" -always-overwrite \
  -executable="$app/Contents/MacOS/corvela" \
  -executable="$app/Contents/PlugIns/corvela-mapview.so" \
  -executable="$app/Contents/PlugIns/platforms/libqoffscreen.dylib"
# macdeployqt's rewriting breaks the signatures; Apple silicon runs nothing unsigned.
codesign --force --deep --sign - "$app"

# What the bundle must hold.
plutil -lint "$plist"
[ "$("$app/Contents/MacOS/corvela" --version)" = "corvela $version" ]
[ "$(/usr/libexec/PlistBuddy -c 'Print :CFBundleDocumentTypes:0:CFBundleTypeExtensions:0' "$plist")" = sqlite ]
test -s "$app/Contents/Resources/translations/qtbase_de.qm"
test -d "$app/Contents/Frameworks/QtWidgets.framework"
# The map: its module, the web engine and its helper process, which macdeployqt brings along.
test -f "$app/Contents/PlugIns/corvela-mapview.so"
test -d "$app/Contents/Frameworks/QtWebEngineCore.framework"
test -n "$(find "$app/Contents/Frameworks/QtWebEngineCore.framework" -name QtWebEngineProcess -type f)"
leaks="$(find "$app" -type f -perm -u+x -exec otool -L {} + 2>/dev/null | grep -E '^\s+/(opt/homebrew|usr/local)/' || true)"
if [ -n "$leaks" ]; then
  echo "make_dmg: the bundle still links outside itself:" >&2
  echo "$leaks" >&2
  exit 1
fi

ln -s /Applications "$stage/image/Applications"
dmg="$out/CorvelaReader-$version.dmg"
rm -f "$dmg"
# hdiutil now and then finds the device busy; a second try goes through.
for try in 1 2 3; do
  hdiutil create -volname "CorvelaReader $version" -srcfolder "$stage/image" -format UDZO -ov "$dmg" && break
  [ "$try" -lt 3 ] || exit 1
  sleep 5
done
echo "$dmg"
