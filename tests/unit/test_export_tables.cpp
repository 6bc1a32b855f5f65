// The tables for other programs: CSV and JSON cells, the sample table with its
// merged points and zones, and the training table's row.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ExportSupport.h"
#include "base/Errors.h"
#include "export/SampleTable.h"
#include "export/TrainingTable.h"

using namespace exporttest;

namespace {
// Writes small tables into memory and compares the complete text in both CSV and JSON, which pins
// down quoting, line ends, column order and empty values. The writer tests pass a function that
// emits rows to a helper, which builds the writer, runs the function, finishes the table and
// returns the text. A row is begun, filled cell by cell in column order and ended, and the table
// is finished last. The later tests run the sample and training tables on hand-made figures.
std::string Table(TTableFormat format, const std::function<void(TTableWriter&)>& rows,
                  const std::vector<std::string>& keys = {"a", "b"}, const std::vector<std::string>& csv = {}) {
    std::ostringstream out;
    TTableWriter t(out, format, keys, csv);
    rows(t);
    // Has to come before the text is read, since the closing bracket of a JSON table is written
    // here.
    t.Finish();
    return out.str();
}
}  // namespace

TEST(Tables, CellsAreQuotedAndEscapedAndNonFiniteNumbersAreEmpty) {
    auto rows = [](TTableWriter& t) {
        t.BeginRow();
        t.Text("plain");
        t.Number(0.1);
        t.EndRow();
        t.BeginRow();
        t.Text("say \"hi\", then\r\ngo\x01\\");
        t.Number(std::nan(""));
        t.EndRow();
        t.BeginRow();
        // A number under the key that held text before: columns have no fixed type.
        t.Integer(-7);
        t.Number(-HUGE_VAL);
        t.EndRow();
    };
    EXPECT_EQ(Table(TTableFormat::Csv, rows), "a,b\r\nplain,0.1\r\n\"say \"\"hi\"\", then\r\ngo\x01\\\",\r\n-7,\r\n");
    EXPECT_EQ(Table(TTableFormat::Json, rows),
              "[\n{\"a\":\"plain\",\"b\":0.1},\n{\"a\":\"say \\\"hi\\\", then\\u000d\\u000ago\\u0001\\\\\",\"b\":null},"
              "\n{\"a\":-7,\"b\":null}\n]\n");
    // Without rows CSV still has its header line, while JSON shrinks to an empty array on one
    // line.
    EXPECT_EQ(Table(TTableFormat::Csv, [](TTableWriter&) {}), "a,b\r\n");
    EXPECT_EQ(Table(TTableFormat::Json, [](TTableWriter&) {}), "[]\n");
}

// The list fills the single key "l" in JSON but l0 to l2 in CSV, so the CSV header is passed
// separately. Where it is left empty, as in the test above, the keys serve as header.
TEST(Tables, AListIsOneJsonValueAndSeveralCsvColumns) {
    auto rows = [](TTableWriter& t) {
        t.BeginRow();
        t.Integer(1);
        t.BeginList();
        for (int v : {4, 5, 6}) t.Integer(v);
        t.EndList();
        t.EndRow();
    };
    EXPECT_EQ(Table(TTableFormat::Csv, rows, {"n", "l"}, {"n", "l0", "l1", "l2"}), "n,l0,l1,l2\r\n1,4,5,6\r\n");
    EXPECT_EQ(Table(TTableFormat::Json, rows, {"n", "l"}, {"n", "l0", "l1", "l2"}), "[\n{\"n\":1,\"l\":[4,5,6]}\n]\n");
}

TEST(Tables, AFailingStreamIsAnError) {
    // A stream without a buffer is bad from the start and swallows output without throwing.
    std::ostream broken(nullptr);
    TTableWriter t(broken, TTableFormat::Csv, {"a"});
    t.BeginRow();
    t.Integer(1);
    t.EndRow();
    // The row calls above pass quietly; the failure surfaces here, so a caller that skips Finish
    // would not learn of it.
    EXPECT_THROW(t.Finish(), EFileError);
}

// The rows of the TCX merge: none before the first point, the next point at and
// between points, the last point for the first sample at or after it; zones of
// HRMax 200.
TEST(SampleTable, RowsCarryTheMergedPointsAndZones) {
    // Minutes ahead of UTC: the sample at 10:00:00 is written as 08:00:00Z.
    const int offset = 120;
    TMemDataSet puls, gps;
    // Against 200 the pulses are 40, 62.5, 90.5 and 0 percent, expected in zones 0, 2, 5 and 0.
    FillPuls(puls, {{At(10, 0, 0), 80}, {At(10, 0, 2), 125}, {At(10, 0, 3), 181}, {At(10, 0, 9), 0}});
    // The sample at 10:00:02 takes the point of 10:00:05, not the one of its own second, so 13.25
    // never shows up. The sample at 10:00:09 lies after all points and gets the last one. The NaN
    // altitude empties its own cell only.
    FillGps(gps, {{At(10, 0, 2), 13.25, 52.5, 35.5, 1.5, 0.0},
                  {At(10, 0, 5), 13.5, 52.75, std::nan(""), 0.0, 7.25},
                  {At(10, 0, 7), -70.5, -33.86882, -12.0, 4.25, 12.5}});
    const int32_t zones = 200;
    std::ostringstream csv, json;
    WriteSampleTable(puls, gps, offset, zones, nullptr, TTableFormat::Csv, csv);
    WriteSampleTable(puls, gps, offset, zones, nullptr, TTableFormat::Json, json);
    // Latitude comes before longitude here, the reverse of the order in which the points are
    // filled in above.
    EXPECT_EQ(csv.str(),
              "time,hr,zone,latitude,longitude,altitude_m,speed,distance_m\r\n"
              "2015-05-24T08:00:00.000Z,80,0,,,,,\r\n"
              "2015-05-24T08:00:02.000Z,125,2,52.75,13.5,,0,7.25\r\n"
              "2015-05-24T08:00:03.000Z,181,5,52.75,13.5,,0,7.25\r\n"
              "2015-05-24T08:00:09.000Z,0,0,-33.86882,-70.5,-12,4.25,12.5\r\n");
    EXPECT_EQ(json.str(),
              "[\n"
              "{\"time\":\"2015-05-24T08:00:00.000Z\",\"hr\":80,\"zone\":0,\"latitude\":null,\"longitude\":null,"
              "\"altitude_m\":null,\"speed\":null,\"distance_m\":null},\n"
              "{\"time\":\"2015-05-24T08:00:02.000Z\",\"hr\":125,\"zone\":2,\"latitude\":52.75,\"longitude\":13.5,"
              "\"altitude_m\":null,\"speed\":0,\"distance_m\":7.25},\n"
              "{\"time\":\"2015-05-24T08:00:03.000Z\",\"hr\":181,\"zone\":5,\"latitude\":52.75,\"longitude\":13.5,"
              "\"altitude_m\":null,\"speed\":0,\"distance_m\":7.25},\n"
              "{\"time\":\"2015-05-24T08:00:09.000Z\",\"hr\":0,\"zone\":0,\"latitude\":-33.86882,"
              "\"longitude\":-70.5,\"altitude_m\":-12,\"speed\":4.25,\"distance_m\":12.5}\n"
              "]\n");
}

TEST(TrainingTable, ARowHoldsTheNumbersAndTimesWithTheirOffset) {
    // A negative offset with a half hour checks sign and minutes: -150 becomes -02:30. Unlike in
    // the sample table, the clock time stays local and the offset is appended.
    const int offset = -150;
    // Figures not set below are expected as 0 in the row, not as empty cells.
    TTrainingFigures f;
    f.start = EncodeDateTime(2015, 5, 24, 10, 0, 0);
    f.end = EncodeDateTime(2015, 5, 24, 11, 0, 5);
    f.durationSeconds = 3605;
    f.intensity = 2.46;
    // Infinite, so the calories cell is empty in CSV and null in JSON.
    f.calories = HUGE_VAL;
    f.hrMin = 80;
    f.altitudeMin = -12.5;
    // Six CSV columns, but one array in JSON. The sum is 3604 against a duration of 3605: the
    // table writes both as given and does not reconcile them.
    f.zoneSeconds = {1, 0, 3, 0, 0, 3600};
    f.load = 12.25;
    std::ostringstream csv, json;
    // The pairs hold pointers because streams cannot be copied.
    for (auto [format, out] : {std::pair{TTableFormat::Csv, &csv}, std::pair{TTableFormat::Json, &json}}) {
        TTrainingTable table(*out, format, offset);
        table.Add(3, "24-5-15 10:00:00", f);
        table.Finish();
    }
    EXPECT_EQ(csv.str(),
              "number,tab,start,end,duration_s,intensity,effect,calories_kcal,distance_m,hr_min,hr_max,hr_avg,"
              "speed_min,speed_max,speed_avg,altitude_min_m,altitude_max_m,altitude_diff_m,ascent_m,descent_m,"
              "zone0_s,zone1_s,zone2_s,zone3_s,zone4_s,zone5_s,load\r\n"
              "3,24-5-15 10:00:00,2015-05-24T10:00:00-02:30,2015-05-24T11:00:05-02:30,3605,2.46,0,,0,80,0,0,"
              "0,0,0,-12.5,0,0,0,0,1,0,3,0,0,3600,12.25\r\n");
    EXPECT_EQ(json.str(),
              "[\n{\"number\":3,\"tab\":\"24-5-15 10:00:00\",\"start\":\"2015-05-24T10:00:00-02:30\","
              "\"end\":\"2015-05-24T11:00:05-02:30\",\"duration_s\":3605,\"intensity\":2.46,\"effect\":0,"
              "\"calories_kcal\":null,\"distance_m\":0,\"hr_min\":80,\"hr_max\":0,\"hr_avg\":0,\"speed_min\":0,"
              "\"speed_max\":0,\"speed_avg\":0,\"altitude_min_m\":-12.5,\"altitude_max_m\":0,\"altitude_diff_m\":0,"
              "\"ascent_m\":0,\"descent_m\":0,\"zones_s\":[1,0,3,0,0,3600],\"load\":12.25}\n]\n");
}
