// How far the local time of a date stands from UTC: either one fixed offset
// for every date alike, or the computer's time zone (the process's TZ) as it
// was at that date, summer time included.
#pragma once

#include <limits>

class TLocalZone {
public:
    constexpr TLocalZone() = default;  // UTC
    // One offset for every date, as code and tests that pin one set it.
    constexpr TLocalZone(int fixedOffsetMinutes) : fixed_(fixedOffsetMinutes) {}  // NOLINT: a number is a zone
    // The process's time zone, read anew (after TZ changed, too).
    static TLocalZone System();

    bool PerDate() const { return perDate_; }
    int FixedOffsetMinutes() const { return fixed_; }  // only when not PerDate

    // Local time minus UTC, in whole minutes, at an instant given in UTC.
    int OffsetMinutesAt(double utc) const;
    double ToLocal(double utc) const;
    // The way back. A local time that occurs twice (the hour repeated when
    // summer time ends) gives the first instant not before notBefore, else the
    // earlier one; one that never occurred gives the instant an hour later's offset would.
    double ToUtc(double local, double notBefore = -std::numeric_limits<double>::infinity()) const;
    int OffsetMinutesAtLocal(double local) const;

    bool operator==(const TLocalZone&) const = default;

private:
    int fixed_ = 0;
    bool perDate_ = false;
};

// Local times of one series in time order turned back into UTC: each repeated
// local time is taken as the instant that keeps the series in order.
class TUtcWalk {
public:
    explicit TUtcWalk(const TLocalZone& zone) : zone_(zone) {}
    double operator()(double local);

private:
    const TLocalZone& zone_;
    double last_ = -std::numeric_limits<double>::infinity();
};
