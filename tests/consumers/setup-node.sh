#!/usr/bin/env bash
# Installs what the map-page test needs beside this script: playwright-core (it
# drives the system's Chromium; no browser is downloaded) and the two OpenLayers
# 3.4.0 files that the historical page (--tiles mapquest) loads; and the FIT
# SDK's decoder for the FIT test. The default page carries its own library.
# Quick when all are in place.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"

if [ ! -f node_modules/playwright-core/package.json ]; then
  echo "setup-node: installing playwright-core"
  npm install --no-audit --no-fund --no-save --no-package-lock --loglevel=error \
    "playwright-core@$(node -p 'require("./package.json").devDependencies["playwright-core"]')" >/dev/null
fi

if [ ! -f node_modules/@garmin/fitsdk/package.json ]; then
  echo "setup-node: installing @garmin/fitsdk"
  npm install --no-audit --no-fund --no-save --no-package-lock --loglevel=error \
    "@garmin/fitsdk@$(node -p 'require("./package.json").devDependencies["@garmin/fitsdk"]')" >/dev/null
fi

if [ ! -s vendor/ol.js ] || [ ! -s vendor/ol.css ]; then
  echo "setup-node: fetching openlayers@3.4.0 (ol.js, ol.css)"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  # Only the packed archive: installing the package runs a step that needs the internet.
  (cd "$tmp" && npm pack --silent openlayers@3.4.0 >/dev/null)
  tar -xzf "$tmp"/openlayers-3.4.0.tgz -C "$tmp" package/dist/ol.js package/css/ol.css
  mkdir -p vendor
  cp "$tmp"/package/dist/ol.js vendor/ol.js.part && mv vendor/ol.js.part vendor/ol.js
  cp "$tmp"/package/css/ol.css vendor/ol.css.part && mv vendor/ol.css.part vendor/ol.css
fi
