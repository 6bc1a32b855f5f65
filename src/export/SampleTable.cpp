/*
 * Walks the samples once through TTrackMerge, which moves the cursors of both tables, and passes
 * each to a TTableWriter. Every branch writes the same number of cells, eight in a row, since the
 * writer assigns columns by counting.
 */
#include "export/SampleTable.h"

#include "data/cl_fbData.h"
#include "data/cl_gpstrack.h"
#include "export/ExportText.h"
#include "export/TrackMerge.h"
#include "zones/ZoneTimes.h"

void WriteSampleTable(TMemDataSet& pulsTable, TMemDataSet& gpsTable, const TLocalZone& zone, int32_t hrMax,
                      const TfbData* reader, TTableFormat format, std::ostream& out) {
    // Merging is requested unconditionally; TTrackMerge drops it when the GPS table is closed or
    // empty.
    TTrackMerge merge(pulsTable, gpsTable, true);
    const TZoneOf zoneOf(hrMax);
    TTableWriter table(out, format,
                       {"time", "hr", "zone", "latitude", "longitude", "altitude_m", "speed", "distance_m"});
    TMergedSample m;
    TUtcWalk utc(zone);
    while (merge.Next(m)) {
        table.BeginRow();
        table.Text(IsoStampText(utc(m.datum), reader ? reader->SubSecondMs(m.recNo) : 0));
        if (IsHeartRate(m.puls)) {
            table.Integer(m.puls);
            table.Integer(zoneOf(m.puls));
        } else {
            table.Null();
            table.Null();
        }
        if (m.hasPoint) {
            const bool positioned = IsPosition(m.latitude, m.longitude);
            // Latitude and longitude are blanked as a pair, while the point's altitude, speed and
            // distance still go out.
            for (double v : {m.latitude, m.longitude}) positioned ? table.Number(v) : table.Null();
            for (double v : {m.altitude, m.speed, m.distance}) table.Number(v);
        } else {
            for (int i = 0; i < 5; ++i) table.Null();
        }
        table.EndRow();
    }
    table.Finish();
}
