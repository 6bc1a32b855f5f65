/*
 * Supplies the default date settings; a year of 0 is looked up from the clock at each call.
 */
#include "base/DateSettings.h"

#include "base/Conversions.h"

TDateSettings TDateSettings::System() { return {TLocalZone::System(), 0}; }

int TDateSettings::Year() const { return year != 0 ? year : ClockYear(); }
