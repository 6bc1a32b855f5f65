// A day as a user types it, in the tool's options and the window's settings.
#pragma once

#include <string>

#include "base/Calendar.h"

// The day of a text YYYY-MM-DD (years 0000 to 9999); no day for any other
// text, also for a date that the calendar has not (2015-02-30).
TDay DayFromText(const std::string& text);
