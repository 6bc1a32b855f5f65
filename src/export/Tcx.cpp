/*
 * Writes one training as a TCX document with a single activity and a single lap. The lap's figures
 * stand ahead of the trackpoints, so the heart-rate table is read twice: a first pass takes start,
 * end, average and maximum, then the cursor is rewound and TTrackMerge delivers the samples with
 * their GPS points. Both passes move the same cursor of in.puls, so nothing else may step it while
 * the merge runs.
 */
#include <string>

#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "export/ExportText.h"
#include "export/Formats.h"
#include "export/TrackMerge.h"

namespace {
// These are identifiers written into the document as they stand; nothing is fetched from them
// here.
const char* const kTcxNamespace = "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2";
const char* const kTcxSchema = "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd";
const char* const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kActivityExtNamespace = "http://www.garmin.com/xmlschemas/ActivityExtension/v2";
}  // namespace

void WriteTCX(const TExportInput& in, TOutput& out) {
    TMemDataSet& pulsTable = in.puls;
    TTrackMerge merge(pulsTable, in.gps, in.withGps);
    const int fDatum = RequireField(pulsTable, "datum");
    const int fPuls = RequireField(pulsTable, "puls");
    // Without samples the lap starts with the training, and lasts no time.
    const bool empty = pulsTable.RecordCount() == 0;
    // The duration runs from the first record to the last, which relies on the table being in time
    // order.
    pulsTable.Last();
    const double end = empty ? in.startTime : pulsTable.AsFloat(fDatum);
    pulsTable.First();
    const double start = empty ? in.startTime : pulsTable.AsFloat(fDatum);
    // Date-times count in days, so half an hour, 1/48, gives 1800 seconds.
    const double totalSeconds = (end - start) * 24 * 60 * 60;

    // The lap's figures come from the table itself; the sum needs 64 bits for long recordings.
    int64_t sum = 0, count = 0;
    int32_t pulsMax = 0;
    for (; !pulsTable.Eof(); pulsTable.Next()) {
        const int32_t p = pulsTable.AsInteger(fPuls);
        // A sample without a heart rate is left out of the sum and the count alike, so it does not
        // lower the average.
        if (!IsHeartRate(p)) continue;
        sum += p;
        if (p > pulsMax) pulsMax = p;
        ++count;
    }
    // Whole-number division drops the fraction: 120 and 121 give 241 / 2 = 120. With no valid
    // sample the average is 0, and the elements below are omitted.
    const int64_t pulsAvg = count > 0 ? sum / count : 0;
    // The loop left the cursor at the end, where merge.Next would return false at once and the
    // track would have no trackpoints.
    pulsTable.First();

    TTextLines lines(out);
    const std::string startStamp = UtcStamp(in.zone.ToUtc(start));
    lines.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines.Add("<TrainingCenterDatabase");
    lines.Add("xmlns=\"", kTcxNamespace, "\"");
    lines.Add("xmlns:xsi=\"", kXsiNamespace, "\"");
    lines.Add("xsi:schemaLocation=\"", kTcxNamespace, " ", kTcxSchema, "\">");
    lines.Add("  <Activities>");
    // The only three sports the schema knows.
    const char* sport = in.sport == "Laufen" ? "Running" : in.sport == "Radfahren" ? "Biking" : "Other";
    // The names are compared exactly, so any other text, an empty one included, becomes Other.
    lines.Add("    <Activity Sport=\"", sport, "\">");
    lines.Add("      <Id>", startStamp, "</Id>");
    lines.Add("      <Lap StartTime=\"", startStamp, "\">");
    lines.Add("        <TotalTimeSeconds>", FloatToStr(totalSeconds), "</TotalTimeSeconds>");
    lines.Add("        <DistanceMeters>", std::to_string(in.lapDistance), ".0</DistanceMeters>");
    lines.Add("        <MaximumSpeed>0.0</MaximumSpeed>");
    lines.Add("        <Calories>", std::to_string(in.lapCalories), "</Calories>");
    // The schema knows no heart rate of 0 and no track without a trackpoint: what is empty is left out.
    if (count > 0) {
        lines.Add("        <AverageHeartRateBpm>");
        lines.Add("          <Value>", std::to_string(pulsAvg), "</Value>");
        lines.Add("        </AverageHeartRateBpm>");
        lines.Add("        <MaximumHeartRateBpm>");
        lines.Add("          <Value>", std::to_string(pulsMax), "</Value>");
        lines.Add("        </MaximumHeartRateBpm>");
    }
    lines.Add("        <Intensity>Active</Intensity>");
    lines.Add("        <TriggerMethod>Manual</TriggerMethod>");
    // Depends on the number of samples, not on count: a recording without a single heart rate
    // still has trackpoints. The closing tag uses the same test.
    if (!empty) lines.Add("        <Track>");

    TMergedSample m;
    // Point times and sample times are two separate series, so each is converted by a TUtcWalk of
    // its own.
    TUtcWalk pointUtc(in.zone), sampleUtc(in.zone);
    while (merge.Next(m)) {
        // A point the file cannot hold leaves the sample as if it had none.
        if (m.hasPoint && !(IsPosition(m.latitude, m.longitude) && FinitePoint({m.altitude, m.distance, m.speed})))
            m.hasPoint = false;
        lines.Add("          <Trackpoint>");
        if (m.hasPoint) {
            // With a point, the trackpoint takes the point's time, not the sample's. Samples that
            // share a point therefore repeat its time, position and distance.
            lines.Add("            <Time>", UtcStampText(pointUtc(m.pointDatum)), "</Time>");
            lines.Add("            <Position>");
            lines.Add("              <LatitudeDegrees>", DecimalText(m.latitude), "</LatitudeDegrees>");
            lines.Add("              <LongitudeDegrees>", LongitudeText(m.longitude), "</LongitudeDegrees>");
            lines.Add("            </Position>");
            lines.Add("            <AltitudeMeters>", DecimalText(m.altitude), "</AltitudeMeters>");
            lines.Add("            <DistanceMeters>", DecimalText(m.distance), "</DistanceMeters>");
        } else {
            lines.Add("            <Time>", UtcStampText(sampleUtc(m.datum)), "</Time>");
            // Without a usable point the distance is written as zero; it is not carried over from
            // the trackpoint before.
            lines.Add("            <DistanceMeters>0.000000</DistanceMeters>");
        }
        // A sample without a heart rate keeps its trackpoint, which may go without one.
        if (IsHeartRate(m.puls)) {
            lines.Add("            <HeartRateBpm>");
            lines.Add("              <Value>", IntText(m.puls), "</Value>");
            lines.Add("            </HeartRateBpm>");
        }
        // A speed of zero or below leaves out the whole extension block, not just the value.
        if (m.hasPoint && m.speed > 0) {
            lines.Add("            <Extensions>");
            lines.Add("              <TPX xmlns=\"", kActivityExtNamespace, "\">");
            lines.Add("                <Speed>", DecimalText(m.speed), "</Speed>");
            lines.Add("              </TPX>");
            lines.Add("            </Extensions>");
        }
        lines.Add("          </Trackpoint>");
    }

    if (!empty) lines.Add("        </Track>");
    lines.Add("      </Lap>");
    // The schema fixes the order of an activity's children, and notes come after the laps. They
    // are free text, hence the escaping.
    if (!in.notes.empty()) lines.Add("      <Notes>", XmlEscapeLines(in.notes), "</Notes>");
    lines.Add("    </Activity>");
    lines.Add("  </Activities>");
    lines.Add("</TrainingCenterDatabase>");
    lines.Flush();
}
