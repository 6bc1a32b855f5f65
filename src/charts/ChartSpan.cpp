/*
 * Rebuilds one table as a time-limited extract of another: the old fields and records go first,
 * the source's field definitions are copied, and matching records are then appended value by value
 * by field type.
 */
#include "charts/ChartSpan.h"

#include "data/MemDataSet.h"
#include "zones/ZoneTimes.h"

int64_t CopySpan(TMemDataSet& source, TMemDataSet& span, int64_t firstMs, int64_t lastMs) {
    span.Close();
    span.Clear();
    span.ClearFields();
    for (int f = 0; f < source.FieldCount(); ++f) {
        const TFieldDef& def = source.FieldDef(f);
        span.AddField(def.Name, def.DataType, def.Size);
    }
    span.Open();
    int64_t count = 0;
    // Without fields there is no column 0 to read a time from.
    if (source.FieldCount() == 0) return count;
    for (int64_t k = 0; source.MoveTo(k); ++k) {
        const int64_t at = ZoneClockMs(source.AsFloat(0), 0);
        // Skips rather than stops, so the records need not be in time order; from 1000 to 2000,
        // both ends are kept and 2001 is not.
        if (at < firstMs || at > lastMs) continue;
        span.Append();
        for (int f = 0; f < source.FieldCount(); ++f) {
            switch (source.FieldDef(f).DataType) {
            case TFieldType::ftDateTime: span.SetDateTime(f, source.AsFloat(f)); break;
            case TFieldType::ftFloat: span.SetFloat(f, source.AsFloat(f)); break;
            case TFieldType::ftInteger: span.SetInteger(f, source.AsInteger(f)); break;
            case TFieldType::ftString: span.SetString(f, source.AsString(f)); break;
            }
        }
        ++count;
    }
    source.First();
    span.First();
    return count;
}
