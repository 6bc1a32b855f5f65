// How a run reads dates: the local zone, either the computer's as it was at
// each date or one fixed offset, and the year that two-digit years and ages are reckoned
// from. The faces make one at start-up and hand it down; two sessions in one
// process may read with different ones.
#pragma once

#include "base/LocalZone.h"

struct TDateSettings {
    TLocalZone zone;            // local time against UTC
    int year = 0;               // 0: the clock's year

    static TDateSettings System();  // the computer's zone at each date, the clock's year
    int Year() const;               // year, or the clock's when 0
};
