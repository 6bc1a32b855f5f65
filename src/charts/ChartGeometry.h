// Coordinates of the chart. Values far outside a picture are limited before they
// become ints, and the altitude scale never divides by zero nor overflows, so no
// floating-point exception is raised and no conversion is undefined; what the
// picture shows is still what drawing unlimited and cutting at the border shows.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace chart {

// Far enough that a segment from inside to this point leaves the picture at the
// same pixel as one to the true point (a segment spans one column), near enough
// for the rasteriser's fixed-point coordinates.
constexpr int64_t kFar = int64_t{1} << 20;

inline int Limit(int64_t v) { return static_cast<int>(v < -kFar ? -kFar : v > kFar ? kFar : v); }

// The altitude scale of both the altitude picture and the grid: the height of the
// pulse picture less 30, per maximum altitude M.
class AltiScale {
public:
    explicit AltiScale(double altitudeMax) {
        constexpr double span = 176.0 - 30.0;
        // M = 0 makes the scale infinite; then every product counts as 0 and every
        // point lies on the base row, whatever its altitude.
        if (std::isnan(altitudeMax) || std::fabs(altitudeMax) < span / DBL_MAX) {
            infinite_ = true;
            return;
        }
        scale_ = span / altitudeMax;
        limit_ = scale_ == 0 ? HUGE_VAL : static_cast<double>(kFar) / std::fabs(scale_);
    }

    // M = 0 (or too small, or NaN): the scale says nothing about any altitude.
    bool Infinite() const { return infinite_; }

    // height − trunc((value − 30) × scale), limited to ±kFar around the picture.
    int64_t Row(int height, double value) const { return height - TruncScaled(value - 30.0); }

private:
    int64_t TruncScaled(double d) const {
        if (infinite_ || !std::isfinite(d)) return 0;
        if (std::fabs(d) > limit_) return (d < 0) == (scale_ < 0) ? kFar : -kFar;
        return static_cast<int64_t>(d * scale_);  // toward zero
    }

    bool infinite_ = false;
    double scale_ = 0;
    double limit_ = 0;
};

}  // namespace chart
