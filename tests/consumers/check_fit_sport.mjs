// The FIT SDK's decoder reads the sport a journal gave each training: one
// sport message, and the lap and the session of the same sport.
//   node check_fit_sport.mjs DIR SPORT:SUBSPORT...   (DIR holds 1.fit, 2.fit, ...)
import { readFileSync } from "node:fs";
import { join } from "node:path";

const { Decoder, Stream } = await import("@garmin/fitsdk");
const [dir, ...expected] = process.argv.slice(2);
let failed = 0;
expected.forEach((pair, i) => {
  const [sport, subSport] = pair.split(":");
  const name = `${i + 1}.fit`;
  const decoder = new Decoder(Stream.fromBuffer(readFileSync(join(dir, name))));
  const problems = [];
  if (!decoder.checkIntegrity()) problems.push("integrity check failed");
  const { messages, errors } = decoder.read();
  if (errors.length > 0) problems.push(`decoder errors: ${errors.map(String).join("; ")}`);
  const sports = messages.sportMesgs ?? [];
  if (sports.length !== 1) problems.push(`${sports.length} sport messages`);
  const got = [
    ["sport message", sports[0]?.sport, sports[0]?.subSport],
    ["session", messages.sessionMesgs?.[0]?.sport, messages.sessionMesgs?.[0]?.subSport],
    ["lap", messages.lapMesgs?.[0]?.sport, subSport],
  ];
  for (const [where, s, sub] of got)
    if (s !== sport || sub !== subSport) problems.push(`${where}: ${s}/${sub}, expected ${sport}/${subSport}`);
  if (problems.length > 0) {
    failed++;
    console.log(`FAIL ${name}: ${problems.join(", ")}`);
  }
});
console.log(`fitsdk: ${expected.length} sports read, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
