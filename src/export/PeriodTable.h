// The totals per period as an aligned text for people, or as CSV or JSON for
// other programs.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "export/TableText.h"
#include "figures/PeriodTotals.h"

// A header line, then one line per period: label, trainings, duration
// (hh:mm:ss, hours past 24), distance in km with one decimal, kcal with one,
// the six zone times, the load with one; columns right-aligned. Throws EFileError when out fails.
void WritePeriodText(const std::vector<TPeriodTotals>& periods, std::ostream& out);

// One row per period: period, first_day, last_day (ISO 8601 dates),
// trainings, duration_s, distance_m, calories_kcal, zones_s (CSV: zone0_s to
// zone5_s), load. Throws EFileError when out fails.
// sports: where given, one per period, a first column "sport".
void WritePeriodTable(const std::vector<TPeriodTotals>& periods, TTableFormat format, std::ostream& out,
                      const std::vector<std::string>& sports = {});
