// Opens every exported map page in headless Chromium with OpenLayers served
// from the vendored files and every other request answered empty, so nothing
// leaves the machine. A page passes when it raises no JavaScript error and its
// vector layer holds one feature per GPS point of the training's GPX file.
//
//   node map_page.cjs SHOT_DIR HTML_DIR GPX_DIR [HTML_DIR GPX_DIR ...]
//
// Exit status 77 (skipped) only when Chromium or playwright-core is missing.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const SKIP = 77;
const CHROMIUM = '/usr/bin/chromium';
const OL_CSS = 'https://openlayers.org/en/v3.4.0/css/ol.css';
const OL_JS = 'https://openlayers.org/en/v3.4.0/build/ol.js';
const vendor = path.join(__dirname, 'vendor');

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(SKIP);
}

if (!fs.existsSync(CHROMIUM)) skip(`${CHROMIUM} is not installed`);
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  skip('playwright-core is not installed (run tests/consumers/setup-node.sh)');
}
for (const f of ['ol.js', 'ol.css']) {
  if (!fs.existsSync(path.join(vendor, f))) {
    console.error(`missing ${path.join(vendor, f)}: run tests/consumers/setup-node.sh`);
    process.exit(1);
  }
}

const [shotDir, ...dirs] = process.argv.slice(2);
if (!shotDir || dirs.length === 0 || dirs.length % 2 !== 0) {
  console.error('usage: node map_page.cjs SHOT_DIR HTML_DIR GPX_DIR [HTML_DIR GPX_DIR ...]');
  process.exit(2);
}

function countMatches(text, re) {
  return (text.match(re) || []).length;
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corvela-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 800, height: 600 },
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Belt and braces beside the routes below: no name resolves, no proxy answers.
      '--host-resolver-rules=MAP * ~NOTFOUND', '--proxy-server=http://127.0.0.1:9',
    ],
  });
  const answeredEmpty = [];
  await browser.route('**/*', async (route) => {
    const url = route.request().url();
    if (url.startsWith('file:')) return route.continue();
    if (url === OL_CSS) return route.fulfill({ path: path.join(vendor, 'ol.css'), contentType: 'text/css' });
    if (url === OL_JS) return route.fulfill({ path: path.join(vendor, 'ol.js'), contentType: 'application/javascript' });
    answeredEmpty.push(url);
    return route.fulfill({ status: 204, body: '' });
  });

  let failures = 0;
  let pages = 0;
  try {
    for (let d = 0; d < dirs.length; d += 2) {
      const htmlDir = dirs[d];
      const gpxDir = dirs[d + 1];
      const files = fs.readdirSync(htmlDir).filter((f) => f.endsWith('.html')).sort();
      if (files.length === 0) {
        console.error(`no map pages in ${htmlDir}`);
        failures++;
      }
      for (const file of files) {
        pages++;
        const htmlPath = path.resolve(htmlDir, file);
        const gpxPath = path.resolve(gpxDir, file.replace(/\.html$/, '.gpx'));
        const html = fs.readFileSync(htmlPath, 'utf8');
        const markerLines = countMatches(html, /^AddMarker\(\d+, /gm);
        const gpxPoints = countMatches(fs.readFileSync(gpxPath, 'utf8'), /<trkpt /g);

        const errors = [];
        const page = await browser.newPage();
        page.on('pageerror', (e) => errors.push(`pageerror: ${e.message}`));
        page.on('console', (m) => {
          // A resource that fails (the tile service's logo has a scheme-relative address, which
          // a file page cannot load) is no script error.
          if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) {
            errors.push(`console: ${m.text()}`);
          }
        });
        await page.goto('file://' + htmlPath, { waitUntil: 'load' });
        const state = await page.evaluate(async () => {
          // One rendered frame, so the screenshot shows the markers.
          await new Promise((resolve) => {
            map.once('postrender', resolve);
            map.render();
            setTimeout(resolve, 5000);
          });
          return {
            ol: typeof ol !== 'undefined',
            features: vectorSource.getFeatures().length,
            layers: map.getLayers().getLength(),
          };
        });
        const shot = path.join(shotDir, path.basename(htmlDir) + '-' + file.replace(/\.html$/, '.png'));
        await page.screenshot({ path: shot });
        await page.close();

        const problems = [...errors];
        if (!state.ol) problems.push('OpenLayers did not load');
        if (state.layers !== 2) problems.push(`${state.layers} layers, expected the tiles and the markers`);
        if (state.features !== gpxPoints) problems.push(`${state.features} features, GPX has ${gpxPoints} points`);
        if (markerLines !== gpxPoints) problems.push(`${markerLines} marker lines, GPX has ${gpxPoints} points`);
        if (problems.length) {
          failures++;
          console.error(`FAIL ${htmlPath}\n  ${problems.join('\n  ')}`);
        } else {
          console.log(`ok ${file}: ${state.features} features, screenshot ${shot}`);
        }
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const hosts = [...new Set(answeredEmpty.map((u) => new URL(u).host))];
  console.log(`${answeredEmpty.length} other requests answered empty (${hosts.join(', ') || 'none'})`);
  console.log(`map pages: ${pages - failures} ok, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
