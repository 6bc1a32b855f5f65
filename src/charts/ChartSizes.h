// The chart's sizes, apart from the drawing: the command-line tool names them in
// its help without loading Qt Gui.
#pragma once

constexpr int kPulsImageHeight = 176;  // PD_IMG keeps its designed height; it is the scale reference
constexpr int kPaintBoxHeight = 192;   // PB_Puls
constexpr int kDefaultClientWidth = 1095;

// A picture wider than this (and wider than the client) would cost one column per
// sample, gigabytes for a database of millions of samples. Such a curve is drawn
// into this many columns instead (or the client width, if wider), each column the
// minimum-maximum envelope of the columns it stands for, so the stretched chart
// looks the same.
constexpr int kMaxChartColumns = 16384;

// The highest chart the tool paints: a picture of its width times this stays
// far below a gigabyte.
constexpr int kMaxChartHeight = 4096;
