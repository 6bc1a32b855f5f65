/*
 * Checks that FloatToStr writes 13.5 with a decimal point and six decimals.
 */
#include <gtest/gtest.h>

#include "cl_lib.h"

TEST(Smoke, FloatToStrUsesPoint) { EXPECT_EQ(FloatToStr(13.5), "13.500000"); }
