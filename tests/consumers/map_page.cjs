// Opens every exported map page from its file, as the window does, in headless
// Chromium, with every request routed.
//
// The default page carries its library: nothing but OpenStreetMap's tiles may
// leave it. Each such page is opened twice: where it was written, with the
// tiles answered by tile.png; and copied into another folder, with the tiles
// refused, as without a network. Both times the track must be drawn as a line
// (its colour found in the screenshot along the track), start and finish must
// show, the view must hold the whole track, and the page must raise no error.
//
// The historical page (--tiles mapquest) loads OpenLayers 3.4.0 from the web:
// its two files come from vendor/ (setup-node.sh), every other request is
// answered empty, and its vector layer must hold one feature per GPS point.
//
//   node map_page.cjs SHOT_DIR HTML_DIR GPX_DIR [HTML_DIR GPX_DIR ...]
//
// Anything missing (Chromium, playwright-core, the vendored files) fails the
// test: scripts/setup.sh installs all of it.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');

const CHROMIUM = '/usr/bin/chromium';
const OL_CSS = 'https://openlayers.org/en/v3.4.0/css/ol.css';
const OL_JS = 'https://openlayers.org/en/v3.4.0/build/ol.js';
const OSM_TILE = /^https:\/\/tile\.openstreetmap\.org\/\d+\/\d+\/\d+\.png$/;
const VIEW = { width: 800, height: 600 };
// tile.png is filled with this colour; the page draws nothing in it.
const TILE_RGB = [0xb5, 0xd0, 0xd0];
// The page's own colours: the line, the start's and the finish's fill.
const LINE_RGB = [0xd0, 0x00, 0x00];
const START_RGB = [0x00, 0xa0, 0x00];
const FINISH_RGB = [0x00, 0x00, 0x00];
const START_RADIUS = 9;
const FINISH_RADIUS = 6;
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

// Script errors; a resource that fails (a refused tile) is none.
function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(`pageerror: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) errors.push(`console: ${m.text()}`);
  });
  return errors;
}

// Counts, for each probe, the screenshot's pixels within its radius whose colour
// lies within tol of its rgb; and the share of all pixels in the tile colour.
// The PNG is decoded by the browser in a blank page of its own.
async function samplePixels(decoder, png, probes) {
  return decoder.evaluate(
    async ({ data, probes, tileRgb }) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.width;
      canvas.height = img.height;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const px = ctx.getImageData(0, 0, img.width, img.height).data;
      const near = (i, rgb, tol) =>
        Math.abs(px[i] - rgb[0]) <= tol && Math.abs(px[i + 1] - rgb[1]) <= tol && Math.abs(px[i + 2] - rgb[2]) <= tol;
      const counts = probes.map(({ x, y, r, rgb, tol }) => {
        let hits = 0;
        for (let dy = -r; dy <= r; dy++) {
          for (let dx = -r; dx <= r; dx++) {
            const X = Math.round(x) + dx;
            const Y = Math.round(y) + dy;
            if (dx * dx + dy * dy > r * r || X < 0 || Y < 0 || X >= img.width || Y >= img.height) continue;
            if (near((Y * img.width + X) * 4, rgb, tol)) hits++;
          }
        }
        return hits;
      });
      let tile = 0;
      for (let i = 0; i < px.length; i += 4) if (near(i, tileRgb, 0)) tile++;
      return { counts, tileShare: tile / (px.length / 4) };
    },
    { data: png.toString('base64'), probes, tileRgb: TILE_RGB },
  );
}

// The default page, opened from htmlPath with the tiles answered or refused.
async function checkLeafletPage(browser, decoder, htmlPath, gpxPoints, online, shot) {
  const pageUrl = pathToFileURL(htmlPath).href;
  const problems = [];
  const tiles = [];
  const astray = [];
  const page = await browser.newPage();
  const errors = watchErrors(page);
  page.on('request', (r) => {
    const url = r.url();
    if (OSM_TILE.test(url)) tiles.push(url);
    else if (url !== pageUrl) astray.push(url);
  });
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url === pageUrl) return route.continue();
    if (OSM_TILE.test(url) && online) {
      // Leaflet asks for its tiles as plain images; no CORS header is needed.
      return route.fulfill({ path: tilePng, contentType: 'image/png' });
    }
    return route.abort('internetdisconnected');
  });
  await page.goto(pageUrl, { waitUntil: 'load' });
  // Until the tiles have come in or failed, and have faded in: the screenshot
  // below measures how much of the view they cover.
  await page.waitForFunction(
    () => [...document.querySelectorAll('img.leaflet-tile')].every(
      (t) => t.complete && getComputedStyle(t).opacity === '1'),
    null,
    { timeout: 120000 },
  ).catch(() => problems.push('tiles still loading after 120 s'));

  const state = await page.evaluate(() => {
    const rect = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const at = (ll) => map.latLngToContainerPoint(ll);
    const attribution = document.querySelector('.leaflet-control-attribution');
    const copyright = attribution && attribution.querySelector('a[href="https://www.openstreetmap.org/copyright"]');
    const visible = (e) => !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const note = document.querySelector('.corvela-note');
    return {
      leaflet: typeof L !== 'undefined' && typeof L.version === 'string',
      lang: document.documentElement.lang,
      title: document.title,
      points: typeof track === 'undefined' ? -1 : track.length,
      zoom: map.getZoom(),
      linePoints: typeof line === 'undefined' ? -1 : line.getLatLngs().length,
      path: track.map((p) => at(p)),
      start: typeof start === 'undefined' ? null : at(start.getLatLng()),
      finish: typeof finish === 'undefined' ? null : at(finish.getLatLng()),
      controls: [...document.querySelectorAll('.leaflet-control')].map(rect),
      attribution: attribution ? attribution.textContent : '',
      copyrightShown: visible(copyright),
      note: visible(note) ? note.textContent : '',
    };
  });
  const png = await page.screenshot({ path: shot });
  await page.close();

  problems.push(...errors);
  if (astray.length) problems.push(`requests besides the tiles: ${[...new Set(astray)].slice(0, 3).join(' ')}`);
  if (!state.leaflet) problems.push('Leaflet did not load');
  if (state.lang !== 'de') problems.push(`lang "${state.lang}", expected "de"`);
  if (!/^\d{1,2}-\d{1,2}-\d\d( \d\d:\d\d:\d\d)?$/.test(state.title)) problems.push(`title "${state.title}" is no start`);
  if (!/© OpenStreetMap-Mitwirkende/.test(state.attribution) || !state.copyrightShown) {
    problems.push(`no visible OpenStreetMap attribution (${state.attribution || 'none'})`);
  }
  if (state.points !== gpxPoints) problems.push(`${state.points} track points, GPX has ${gpxPoints}`);
  if (online && tiles.length === 0) problems.push('no tile requested from https://tile.openstreetmap.org');

  const probes = [];
  let lineProbes = 0;
  if (gpxPoints > 0) {
    if (state.linePoints !== gpxPoints) problems.push(`the line has ${state.linePoints} points, GPX has ${gpxPoints}`);
    // Fitted: every point in view, and the track spans a good part of it.
    const xs = state.path.map((p) => p.x);
    const ys = state.path.map((p) => p.y);
    const outside = state.path.filter((p) => p.x < 0 || p.y < 0 || p.x > VIEW.width || p.y > VIEW.height);
    if (outside.length) problems.push(`${outside.length} points outside the view`);
    const spanX = Math.max(...xs) - Math.min(...xs);
    const spanY = Math.max(...ys) - Math.min(...ys);
    // A short track stops at the fit's closest zoom, 17.
    if (gpxPoints > 1 && spanX < 0.4 * VIEW.width && spanY < 0.4 * VIEW.height && state.zoom !== 17) {
      problems.push(`the track spans only ${spanX.toFixed(0)} x ${spanY.toFixed(0)} px: the view is not fitted`);
    }
    // The line's colour every 12 px along the track, away from the markers and
    // from the controls that lie over the map.
    const hidden = (p) =>
      Math.hypot(p.x - state.start.x, p.y - state.start.y) < START_RADIUS + 4 ||
      Math.hypot(p.x - state.finish.x, p.y - state.finish.y) < START_RADIUS + 4 ||
      state.controls.some((c) => p.x > c.left - 4 && p.x < c.right + 4 && p.y > c.top - 4 && p.y < c.bottom + 4);
    let next = 0;
    let walked = 0;
    for (let i = 1; i < state.path.length; i++) {
      const a = state.path[i - 1];
      const b = state.path[i];
      const length = Math.hypot(b.x - a.x, b.y - a.y);
      for (; next <= walked + length; next += 12) {
        const t = length > 0 ? (next - walked) / length : 0;
        const p = { x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) };
        if (!hidden(p)) probes.push({ ...p, r: 2, rgb: LINE_RGB, tol: 8 });
      }
      walked += length;
    }
    lineProbes = probes.length;
    // A track that stays under its markers leaves no line to look at.
    if (lineProbes === 0 && state.path.some((p) => !hidden(p))) problems.push('no place along the line to look at');
    probes.push({ ...state.start, r: START_RADIUS, rgb: START_RGB, tol: 8 });
    probes.push({ ...state.finish, r: FINISH_RADIUS, rgb: FINISH_RGB, tol: 8 });
  } else if (state.note !== 'Dieses Training hat keine GPS-Punkte.') {
    problems.push(`no note on a page without points (${state.note || 'none'})`);
  }
  const { counts, tileShare } = await samplePixels(decoder, png, probes);
  if (gpxPoints > 0) {
    const drawn = counts.slice(0, lineProbes).filter((n) => n > 0).length;
    if (drawn < 0.95 * lineProbes) problems.push(`the line shows at ${drawn} of ${lineProbes} places`);
    // A round trip ends where it began: the start's ring must show around the finish.
    if (counts[lineProbes] < 10) problems.push(`the start marker shows ${counts[lineProbes]} pixels`);
    if (counts[lineProbes + 1] < 10) problems.push(`the finish marker shows ${counts[lineProbes + 1]} pixels`);
  }
  if (online && tileShare < 0.5) problems.push(`tiles cover ${(tileShare * 100).toFixed(1)}% of the view`);
  if (!online && tileShare > 0) problems.push('tile colour on a page without tiles');
  const summary = `${state.points} points, line seen at ${lineProbes} places, ${tiles.length} tiles` +
    (online ? `, ${(tileShare * 100).toFixed(0)}% of the view tiled` : ', offline');
  return { problems, summary };
}

// The historical page: OpenLayers from vendor/, everything else empty.
async function checkOpenLayersPage(browser, htmlPath, html, gpxPoints, shot) {
  const page = await browser.newPage();
  const errors = watchErrors(page);
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file:')) return route.continue();
    if (url === OL_CSS) return route.fulfill({ path: path.join(vendor, 'ol.css'), contentType: 'text/css' });
    if (url === OL_JS) return route.fulfill({ path: path.join(vendor, 'ol.js'), contentType: 'application/javascript' });
    return route.fulfill({ status: 204, body: '' });
  });
  await page.goto(pathToFileURL(htmlPath).href, { waitUntil: 'load' });
  const state = await page.evaluate(async () => {
    if (typeof ol === 'undefined') return { ol: false };
    // One rendered frame, so the screenshot shows the markers.
    await new Promise((resolve) => {
      map.once('postrender', resolve);
      map.render();
      setTimeout(resolve, 120000);
    });
    return { ol: true, features: vectorSource.getFeatures().length, layers: map.getLayers().getLength() };
  });
  await page.screenshot({ path: shot });
  await page.close();
  const problems = [...errors];
  const markerLines = countMatches(html, /^AddMarker\(\d+, /gm);
  if (!state.ol) problems.push('OpenLayers did not load');
  else {
    if (state.layers !== 2) problems.push(`${state.layers} layers, expected the tiles and the markers`);
    if (state.features !== gpxPoints) problems.push(`${state.features} features, GPX has ${gpxPoints} points`);
  }
  if (markerLines !== gpxPoints) problems.push(`${markerLines} marker lines, GPX has ${gpxPoints} points`);
  return { problems, summary: `${state.features} features` };
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corvela-chromium-'));
  const elsewhere = fs.mkdtempSync(path.join(os.tmpdir(), 'corvela-copied-page-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: VIEW,
    deviceScaleFactor: 1,
    timeout: 120000,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Belt and braces beside the routes: no name resolves, no proxy answers.
      '--host-resolver-rules=MAP * ~NOTFOUND', '--proxy-server=http://127.0.0.1:9',
    ],
  });
  // A busy machine may take long to load, paint or screenshot; only a fault takes two minutes.
  browser.setDefaultTimeout(120000);
  const decoder = await browser.newPage();
  await decoder.setContent('<!doctype html><title>decoder</title>');

  let failures = 0;
  let checks = 0;
  const report = (what, { problems, summary }) => {
    checks++;
    if (problems.length) {
      failures++;
      console.error(`FAIL ${what}\n  ${problems.join('\n  ')}`);
    } else {
      console.log(`ok ${what}: ${summary}`);
    }
  };
  try {
    for (let d = 0; d < dirs.length; d += 2) {
      const htmlDir = dirs[d];
      const gpxDir = dirs[d + 1];
      const files = fs.readdirSync(htmlDir).filter((f) => f.endsWith('.html')).sort();
      if (files.length === 0) {
        console.error(`FAIL no map pages in ${htmlDir}`);
        failures++;
      }
      for (const file of files) {
        const htmlPath = path.resolve(htmlDir, file);
        const html = fs.readFileSync(htmlPath, 'utf8');
        const gpxPoints = countMatches(fs.readFileSync(path.resolve(gpxDir, file.replace(/\.html$/, '.gpx')), 'utf8'),
          /<trkpt /g);
        const shot = (suffix) => path.join(shotDir, `${path.basename(htmlDir)}-${file.replace(/\.html$/, '')}${suffix}.png`);
        if (html.includes('new ol.Map(')) {
          report(htmlPath, await checkOpenLayersPage(browser, htmlPath, html, gpxPoints, shot('')));
          continue;
        }
        report(`${htmlPath} (${html.length} bytes)`,
          await checkLeafletPage(browser, decoder, htmlPath, gpxPoints, true, shot('')));
        // The same page in another folder, without a network.
        const copy = path.join(elsewhere, `${path.basename(htmlDir)}-${file}`);
        fs.copyFileSync(htmlPath, copy);
        report(`${copy} (copied, offline)`,
          await checkLeafletPage(browser, decoder, copy, gpxPoints, false, shot('-offline')));
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(elsewhere, { recursive: true, force: true });
  }
  console.log(`map pages: ${checks - failures} ok, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
