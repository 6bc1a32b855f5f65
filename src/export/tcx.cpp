/*
 * Writes heart-rate samples as a TCX document with one activity, one lap and one track, and gives
 * samples a position from a GPS table where one fits. The sample table is read twice, first for
 * the lap's pulse figures and then for the trackpoints. In the second pass the GPS cursor moves
 * along with the samples, so both tables must be in ascending order of datum. The text is built in
 * memory and goes to the file in one call at the end.
 */
#include <string>

#include "ExportFiles.h"
#include "ExportText.h"
#include "cl_fbData.h"

namespace {
const char* const kTcxNamespace = "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2";
const char* const kTcxSchema = "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd";
const char* const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kActivityExtNamespace = "http://www.garmin.com/xmlschemas/ActivityExtension/v2";

// Resumes bound controls on every way out.
class ControlsSuspended {
public:
    // A null dataset makes the guard do nothing, which serves a GPS table that is not active.
    explicit ControlsSuspended(TMemDataSet* ds) : ds_(ds) {
        if (ds_) ds_->DisableControls();
    }
    ~ControlsSuspended() {
        if (ds_) ds_->EnableControls();
    }
    // A copy would call EnableControls a second time for one DisableControls.
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    TMemDataSet* ds_;
};
}  // namespace

void TfbData::ExportTCX(TMemDataSet& pulsTable, TMemDataSet& gpsTable, const std::string& fileName, bool withGps,
                        int32_t lapDistance, int32_t lapCalories) {
    bool merging = withGps && gpsTable.Active() && gpsTable.RecordCount() > 0;
    ControlsSuspended pulsGuard(&pulsTable);
    ControlsSuspended gpsGuard(gpsTable.Active() ? &gpsTable : nullptr);

    const int fDatum = RequireField(pulsTable, "datum");
    const int fPuls = RequireField(pulsTable, "puls");
    pulsTable.Last();
    const double end = pulsTable.AsFloat(fDatum);
    pulsTable.First();
    const double start = pulsTable.AsFloat(fDatum);
    // Date-times count in days, so a difference of 0.25 gives 21600 seconds.
    const double totalSeconds = (end - start) * 24 * 60 * 60;

    int gDatum = -1, gLat = -1, gLon = -1, gAlt = -1, gDist = -1, gSpeed = -1;
    if (merging) {
        gDatum = RequireField(gpsTable, "datum");
        gLat = RequireField(gpsTable, "latitude");
        gLon = RequireField(gpsTable, "longitude");
        gAlt = RequireField(gpsTable, "altitude");
        gDist = RequireField(gpsTable, "distance");
        gSpeed = RequireField(gpsTable, "groundspeed");
        gpsTable.First();
    }

    // The lap's figures come from the table itself; the sum needs 64 bits for long recordings.
    int64_t sum = 0;
    // The figures are members and outlast the call, so they are reset before each count.
    PulsCount = 0;
    PulsMin = 999;
    PulsMax = 0;
    for (; !pulsTable.Eof(); pulsTable.Next()) {
        const int32_t p = pulsTable.AsInteger(fPuls);
        sum += p;
        if (p < PulsMin) PulsMin = p;
        if (p > PulsMax) PulsMax = p;
        ++PulsCount;
    }
    // Integer division drops the fraction: a sum of 301 over 2 samples gives 150.
    PulsAvg = PulsCount > 0 ? static_cast<int32_t>(sum / PulsCount) : 0;
    pulsTable.First();

    // Generous: pages never written to cost no memory, while a buffer that has to
    // grow past its size briefly holds the text twice.
    TTextLines lines;
    // Room for 720 characters per sample with GPS, 200 without: 3600 merged samples reserve
    // 2593024.
    lines.Reserve(static_cast<size_t>(pulsTable.RecordCount()) * (merging ? 720 : 200) + 1024);
    const std::string startStamp = UtcStamp(start);
    lines.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines.Add("<TrainingCenterDatabase");
    lines.Add("xmlns=\"", kTcxNamespace, "\"");
    lines.Add("xmlns:xsi=\"", kXsiNamespace, "\"");
    lines.Add("xsi:schemaLocation=\"", kTcxNamespace, " ", kTcxSchema, "\">");
    lines.Add("  <Activities>");
    lines.Add("    <Activity Sport=\"Other\">");
    lines.Add("      <Id>", startStamp, "</Id>");
    lines.Add("      <Lap StartTime=\"", startStamp, "\">");
    lines.Add("        <TotalTimeSeconds>", FloatToStr(totalSeconds), "</TotalTimeSeconds>");
    lines.Add("        <DistanceMeters>", std::to_string(lapDistance), ".0</DistanceMeters>");
    lines.Add("        <MaximumSpeed>0.0</MaximumSpeed>");
    lines.Add("        <Calories>", std::to_string(lapCalories), "</Calories>");
    lines.Add("        <AverageHeartRateBpm>");
    lines.Add("          <Value>", std::to_string(PulsAvg), "</Value>");
    lines.Add("        </AverageHeartRateBpm>");
    lines.Add("        <MaximumHeartRateBpm>");
    lines.Add("          <Value>", std::to_string(PulsMax), "</Value>");
    lines.Add("        </MaximumHeartRateBpm>");
    lines.Add("        <Intensity>Active</Intensity>");
    lines.Add("        <TriggerMethod>Manual</TriggerMethod>");
    lines.Add("        <Track>");

    double n = 0;  // a round without a next point compares the previous round's n
    for (; !pulsTable.Eof(); pulsTable.Next()) {
        const double t = pulsTable.AsFloat(fDatum);
        lines.Add("          <Trackpoint>");

        // The first GPS point later than the sample; the cursor rests on the one at or before it.
        bool havePoint = false;
        bool beforePoint = false;
        // Each round reads the current point's time g and steps to the next, time n. With points
        // at 10, 20 and 30, a sample at 5 stops at once, as g is later, and gets no position. A
        // sample at 15 stops with n = 20 and takes the values of that point; one at 25 needs a
        // second round and takes those of 30. When there is no next point, the last one is taken.
        while (merging) {
            const double g = gpsTable.AsFloat(gDatum);
            bool hasNext = false;
            if (!gpsTable.Eof()) {
                gpsTable.Next();
                n = gpsTable.AsFloat(gDatum);
                hasNext = true;
            }
            if (g > t) {
                beforePoint = true;
                break;
            }
            if (n > t || !hasNext) {
                havePoint = true;
                break;
            }
        }

        if (havePoint) {
            // The trackpoint carries the GPS point's time here, not the sample's, so time and
            // position belong together.
            lines.Add("            <Time>", UtcStampText(gpsTable.AsFloat(gDatum)), "</Time>");
            lines.Add("            <Position>");
            lines.Add("              <LatitudeDegrees>", DecimalText(gpsTable.AsFloat(gLat)), "</LatitudeDegrees>");
            lines.Add("              <LongitudeDegrees>", DecimalText(gpsTable.AsFloat(gLon)), "</LongitudeDegrees>");
            lines.Add("            </Position>");
            lines.Add("            <AltitudeMeters>", DecimalText(gpsTable.AsFloat(gAlt)), "</AltitudeMeters>");
            lines.Add("            <DistanceMeters>", DecimalText(gpsTable.AsFloat(gDist)), "</DistanceMeters>");
        } else {
            lines.Add("            <Time>", UtcStampText(t), "</Time>");
            lines.Add("            <DistanceMeters>0.000000</DistanceMeters>");
        }
        lines.Add("            <HeartRateBpm>");
        lines.Add("              <Value>", IntText(pulsTable.AsInteger(fPuls)), "</Value>");
        lines.Add("            </HeartRateBpm>");
        // Speed waits until here because the TCX schema puts Extensions last in a Trackpoint.
        if (havePoint) {
            const double speed = gpsTable.AsFloat(gSpeed);
            if (speed > 0) {
                lines.Add("            <Extensions>");
                lines.Add("              <TPX xmlns=\"", kActivityExtNamespace, "\">");
                lines.Add("                <Speed>", DecimalText(speed), "</Speed>");
                lines.Add("              </TPX>");
                lines.Add("            </Extensions>");
            }
        }
        lines.Add("          </Trackpoint>");

        // Steps back from the point after the sample to the one before it, where the next sample's
        // search must begin. Once the last point has been used at the end of the table, merging
        // stops and later samples are written without GPS.
        if (merging) {
            // Only a table of one point can reach its end before the samples reach
            // it; stepping back keeps that point for the first sample at or after it.
            if (!gpsTable.Eof() || beforePoint)
                gpsTable.Prior();
            else
                merging = false;
        }
    }

    lines.Add("        </Track>");
    lines.Add("      </Lap>");
    lines.Add("    </Activity>");
    lines.Add("  </Activities>");
    lines.Add("</TrainingCenterDatabase>");
    // fileName is first used here, so an exception while the text is built leaves an existing file
    // as it was.
    WriteText(fileName, lines.Text());
}
