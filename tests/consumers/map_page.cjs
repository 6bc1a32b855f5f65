// Opens every exported map page from its file, as the window does, in headless
// Chromium. OpenLayers comes from the vendored files, OpenStreetMap's tiles from
// tile.png, every other request is answered empty, so nothing leaves the machine.
// A page passes when it raises no JavaScript error and its vector layer holds one
// feature per GPS point of the training's GPX file. A page with OpenStreetMap's
// tiles must also fetch them from the https address only, draw them, and carry
// the attribution, shown at a click.
//
//   node map_page.cjs SHOT_DIR HTML_DIR GPX_DIR [HTML_DIR GPX_DIR ...]
//
// Anything missing (Chromium, playwright-core, the vendored files) fails the
// test: scripts/setup.sh installs all of it.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const CHROMIUM = '/usr/bin/chromium';
const OL_CSS = 'https://openlayers.org/en/v3.4.0/css/ol.css';
const OL_JS = 'https://openlayers.org/en/v3.4.0/build/ol.js';
const OSM_TILE = /^https:\/\/tile\.openstreetmap\.org\/\d+\/\d+\/\d+\.png$/;
// tile.png is filled with this colour, which neither the markers nor the empty map have.
const TILE_RGB = [0xb5, 0xd0, 0xd0];
const vendor = path.join(__dirname, 'vendor');
const tilePng = path.join(__dirname, 'tile.png');

function missing(why) {
  console.error(`FAIL: ${why}; scripts/setup.sh installs it`);
  process.exit(1);
}

if (!fs.existsSync(CHROMIUM)) missing(`${CHROMIUM} is not installed`);
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  missing('playwright-core is not installed (tests/consumers/setup-node.sh)');
}
for (const f of [path.join(vendor, 'ol.js'), path.join(vendor, 'ol.css'), tilePng]) {
  if (!fs.existsSync(f)) missing(`${f} is missing`);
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
    if (OSM_TILE.test(url)) {
      // The layer asks for its tiles with crossOrigin 'anonymous'.
      return route.fulfill({ path: tilePng, contentType: 'image/png', headers: { 'Access-Control-Allow-Origin': '*' } });
    }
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
        const osm = html.includes('new ol.source.OSM(');

        const errors = [];
        const requests = [];
        const page = await browser.newPage();
        page.on('request', (r) => requests.push(r.url()));
        page.on('pageerror', (e) => errors.push(`pageerror: ${e.message}`));
        page.on('console', (m) => {
          // A resource that fails (the historical tile service's logo has a scheme-relative
          // address, which a file page cannot load) is no script error.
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
          const attribution = document.querySelector('.ol-attribution');
          return {
            ol: typeof ol !== 'undefined',
            features: vectorSource.getFeatures().length,
            layers: map.getLayers().getLength(),
            attribution: attribution ? attribution.innerHTML : '',
          };
        });
        // Share of the map's pixels in the tile colour, once the tiles have come in.
        let tileShare = 0;
        if (osm) {
          const share = () =>
            page.evaluate((rgb) => {
              const canvas = document.querySelector('.ol-viewport canvas');
              if (!canvas || canvas.width === 0) return 0;
              const px = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
              let hits = 0;
              for (let i = 0; i < px.length; i += 4) {
                if (px[i] === rgb[0] && px[i + 1] === rgb[1] && px[i + 2] === rgb[2]) hits++;
              }
              return hits / (px.length / 4);
            }, TILE_RGB);
          for (let tries = 0; tries < 50 && (tileShare = await share()) < 0.5; tries++) {
            await page.waitForTimeout(100);
          }
        }
        // The library folds the attribution behind its "i" button; one click shows it.
        let attributionShown = false;
        if (osm) {
          const link = page.locator('.ol-attribution a[href*="openstreetmap.org/copyright"]');
          await page.click('.ol-attribution button').catch(() => {});
          attributionShown = await link.isVisible().catch(() => false);
        }
        const shot = path.join(shotDir, path.basename(htmlDir) + '-' + file.replace(/\.html$/, '.png'));
        await page.screenshot({ path: shot });
        await page.close();

        const problems = [...errors];
        if (!state.ol) problems.push('OpenLayers did not load');
        if (state.layers !== 2) problems.push(`${state.layers} layers, expected the tiles and the markers`);
        if (state.features !== gpxPoints) problems.push(`${state.features} features, GPX has ${gpxPoints} points`);
        if (markerLines !== gpxPoints) problems.push(`${markerLines} marker lines, GPX has ${gpxPoints} points`);
        let tiles = [];
        if (osm) {
          tiles = requests.filter((u) => u.includes('openstreetmap.org/'));
          const plain = requests.filter((u) => u.startsWith('http:'));
          const astray = tiles.filter((u) => !OSM_TILE.test(u));
          if (!tiles.some((u) => OSM_TILE.test(u))) problems.push('no tile requested from https://tile.openstreetmap.org');
          if (astray.length) problems.push(`tiles requested elsewhere: ${astray.slice(0, 3).join(' ')}`);
          if (plain.length) problems.push(`plain http requests: ${plain.slice(0, 3).join(' ')}`);
          if (tileShare < 0.5) problems.push(`tiles cover ${(tileShare * 100).toFixed(1)}% of the map, expected most of it`);
          if (!/OpenStreetMap/.test(state.attribution) || !state.attribution.includes('openstreetmap.org/copyright')) {
            problems.push(`no OpenStreetMap attribution (${state.attribution || 'none'})`);
          }
          if (!attributionShown) problems.push('the attribution does not show when its button is clicked');
        }
        if (problems.length) {
          failures++;
          console.error(`FAIL ${htmlPath}\n  ${problems.join('\n  ')}`);
        } else {
          const drawn = osm ? `, ${tiles.length} tiles, ${(tileShare * 100).toFixed(0)}% of the map drawn` : '';
          console.log(`ok ${file}: ${state.features} features${drawn}, screenshot ${shot}`);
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
