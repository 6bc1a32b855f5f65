// How a run reads dates: the zone offset taken once at start-up and applied to
// every date alike, and the year that two-digit years and ages are reckoned
// from. The faces make one at start-up and hand it down; two sessions in one
// process may read with different ones.
#pragma once

struct TDateSettings {
    int zoneOffsetMinutes = 0;  // local time minus UTC
    int year = 0;               // 0: the clock's year

    static TDateSettings System();  // the operating system's offset now, the clock's year
    int Year() const;               // year, or the clock's when 0
};
