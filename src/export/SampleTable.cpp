#include "export/SampleTable.h"

#include "export/ExportText.h"
#include "export/TrackMerge.h"
#include "zones/ZoneTimes.h"

void WriteSampleTable(TMemDataSet& pulsTable, TMemDataSet& gpsTable, int zoneOffsetMinutes, int32_t hrMax,
                      TTableFormat format, std::ostream& out) {
    TTrackMerge merge(pulsTable, gpsTable, true);
    const TZoneOf zoneOf(hrMax);
    TTableWriter table(out, format,
                       {"time", "hr", "zone", "latitude", "longitude", "altitude_m", "speed", "distance_m"});
    TMergedSample m;
    while (merge.Next(m)) {
        table.BeginRow();
        table.Text(IsoStampText(m.datum, zoneOffsetMinutes));
        if (IsHeartRate(m.puls)) {
            table.Integer(m.puls);
            table.Integer(zoneOf(m.puls));
        } else {
            table.Null();
            table.Null();
        }
        if (m.hasPoint) {
            for (double v : {m.latitude, m.longitude, m.altitude, m.speed, m.distance}) table.Number(v);
        } else {
            for (int i = 0; i < 5; ++i) table.Null();
        }
        table.EndRow();
    }
    table.Finish();
}
