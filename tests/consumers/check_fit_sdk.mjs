// The FIT SDK's decoder reads every FIT file: the integrity check passes, no
// decoder error, one record per trackpoint of the TCX of the same training,
// with its heart rate, its time and, within the resolution of both files, its
// position. A trackpoint without a position bears the sample's own time, as
// the record does; one with a position bears the time of its point, which the
// merge takes at or after the sample.
//   node check_fit_sdk.mjs FIT_DIR TCX_DIR
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";

let sdk;
try {
  sdk = await import("@garmin/fitsdk");
} catch {
  console.log("FAIL: @garmin/fitsdk is not installed (scripts/setup.sh installs it)");
  process.exit(1);
}
const { Decoder, Stream } = sdk;
const [fitDir, tcxDir] = process.argv.slice(2);

// Time (ms since 1970), heart rate and position (or null) of each trackpoint, in file order.
function trackpoints(tcx) {
  const points = [];
  for (const m of tcx.matchAll(/<Trackpoint>([\s\S]*?)<\/Trackpoint>/g)) {
    const body = m[1];
    const time = body.match(/<Time>([^<]*)</);
    const lat = body.match(/<LatitudeDegrees>([^<]*)</);
    const lon = body.match(/<LongitudeDegrees>([^<]*)</);
    const hr = body.match(/<HeartRateBpm>\s*<Value>([^<]*)</);
    points.push({
      time: Date.parse(time[1]),
      hr: hr ? Number(hr[1]) : null,
      lat: lat ? Number(lat[1]) : null,
      lon: lon ? Number(lon[1]) : null,
    });
  }
  return points;
}

const semicircle = 180 / 2 ** 31;
const iso = (t) => (Number.isFinite(t) ? new Date(t).toISOString() : String(t));
const tolerance = 5e-7 + semicircle; // six decimals in the TCX, semicircles in the FIT
const files = readdirSync(fitDir).filter((f) => f.endsWith(".fit")).sort();
if (files.length === 0) {
  console.log(`FAIL: no FIT files in ${fitDir}`);
  process.exit(1);
}
let failed = 0;
for (const name of files) {
  const problems = [];
  const bytes = readFileSync(join(fitDir, name));
  const decoder = new Decoder(Stream.fromBuffer(bytes));
  if (!decoder.isFIT()) problems.push("not a FIT file");
  if (!decoder.checkIntegrity()) problems.push("integrity check failed");
  const { messages, errors } = decoder.read();
  if (errors.length > 0) problems.push(`decoder errors: ${errors.map(String).join("; ")}`);
  const expected = trackpoints(readFileSync(join(tcxDir, name.replace(/\.fit$/, ".tcx")), "utf8"));
  const records = messages.recordMesgs ?? [];
  if (records.length !== expected.length) problems.push(`${records.length} records, ${expected.length} trackpoints`);
  for (let i = 0; i < Math.min(records.length, expected.length) && problems.length < 5; i++) {
    const r = records[i], e = expected[i];
    if ((r.heartRate ?? null) !== e.hr) problems.push(`record ${i}: heart rate ${r.heartRate}, expected ${e.hr}`);
    const time = r.timestamp instanceof Date ? r.timestamp.getTime() : NaN;
    if (e.lat === null ? time !== e.time : !(time <= e.time))
      problems.push(`record ${i}: time ${iso(time)}, trackpoint ${iso(e.time)}`);
    const has = r.positionLat !== undefined && r.positionLong !== undefined;
    if (has !== (e.lat !== null)) {
      problems.push(`record ${i}: position ${has ? "present" : "missing"}`);
    } else if (has) {
      const dLat = Math.abs(r.positionLat * semicircle - e.lat), dLon = Math.abs(r.positionLong * semicircle - e.lon);
      if (dLat > tolerance || dLon > tolerance) problems.push(`record ${i}: position off by ${dLat}, ${dLon}`);
    }
  }
  for (const kind of ["fileIdMesgs", "sessionMesgs", "lapMesgs", "activityMesgs"])
    if ((messages[kind] ?? []).length !== 1) problems.push(`${(messages[kind] ?? []).length} ${kind}`);
  if (problems.length > 0) {
    failed++;
    console.log(`FAIL ${name}: ${problems.join(", ")}`);
  }
}
console.log(`fitsdk: ${files.length} FIT files read, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
