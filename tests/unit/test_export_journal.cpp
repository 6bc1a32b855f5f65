// A training's journal entry in the files: the TCX sport and notes, the GPX
// name and description, the FIT sport, the map page's title; without an
// entry each file as it always was.
#include <gtest/gtest.h>

#include <sstream>

#include "ExportSupport.h"
#include "FixtureDb.h"
#include "export/Fit.h"
#include "export/Formats.h"

using namespace exporttest;

namespace {

// Feeds one small training to the TCX, GPX, map page and FIT writers and checks where a journal
// entry's sport, title and notes end up in the output. The tests share a fixture with two pulse
// samples and one GPS point and vary just the three journal strings. Each input goes with a writer
// through one helper that collects the output in memory. TCX and GPX are compared in full, the map
// page by its title line, and FIT by file size and by bytes at offsets worked out from the message
// lengths.
std::string Written(TExportWriter write, const TExportInput& in) {
    TStringOutput out;
    write(in, out);
    return out.Text();
}

class ExportJournal : public ::testing::Test {
protected:
    // The samples are one second apart, which gives the lap its 1.000000 seconds. Their mean is
    // 90.5, and the TCX lap is expected to show 90. The one point falls on the second sample.
    void SetUp() override {
        FillPuls(puls_, {{At(10, 0, 0), 90}, {At(10, 0, 1), 91}});
        FillGps(gps_, {{At(10, 0, 1), 13.1, 52.1, 40.0, 0.0, 1.0}});
    }
    // trackName and trainingStart spell the same moment differently on purpose: without a title
    // GPX falls back to the first and the map page to the second, so a mix-up shows.
    TExportInput input(const std::string& sport, const std::string& title, const std::string& notes) {
        return {.puls = puls_,
                .gps = gps_,
                .trackName = "24-5-15 10_00_00.gpx",
                .lapDistance = 12,
                .lapCalories = 3,
                .trainingStart = "24-5-15 10:00:00",
                .sport = sport,
                .title = title,
                .notes = notes};
    }
    TMemDataSet puls_, gps_;
};

// Ends just before the Activity element, because its Sport attribute is the first thing that
// varies between the cases.
const char* const kTcxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TrainingCenterDatabase\n"
    "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"\n"
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2 "
    "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd\">\n"
    "  <Activities>\n";

// The lap is the same for every sport. Its 12.0 metres and 3 calories come from lapDistance and
// lapCalories in the input, not from the GPS point, whose distance is 1.0.
const char* const kTcxLap =
    "      <Id>2015-05-24T10:00:00.000Z</Id>\n"
    "      <Lap StartTime=\"2015-05-24T10:00:00.000Z\">\n"
    "        <TotalTimeSeconds>1.000000</TotalTimeSeconds>\n"
    "        <DistanceMeters>12.0</DistanceMeters>\n"
    "        <MaximumSpeed>0.0</MaximumSpeed>\n"
    "        <Calories>3</Calories>\n"
    "        <AverageHeartRateBpm>\n"
    "          <Value>90</Value>\n"
    "        </AverageHeartRateBpm>\n"
    "        <MaximumHeartRateBpm>\n"
    "          <Value>91</Value>\n"
    "        </MaximumHeartRateBpm>\n"
    "        <Intensity>Active</Intensity>\n"
    "        <TriggerMethod>Manual</TriggerMethod>\n"
    "        <Track>\n"
    "          <Trackpoint>\n"
    "            <Time>2015-05-24T10:00:00.000Z</Time>\n"
    "            <DistanceMeters>0.000000</DistanceMeters>\n"
    "            <HeartRateBpm>\n"
    "              <Value>90</Value>\n"
    "            </HeartRateBpm>\n"
    "          </Trackpoint>\n"
    "          <Trackpoint>\n"
    "            <Time>2015-05-24T10:00:01.000Z</Time>\n"
    "            <DistanceMeters>0.000000</DistanceMeters>\n"
    "            <HeartRateBpm>\n"
    "              <Value>91</Value>\n"
    "            </HeartRateBpm>\n"
    "          </Trackpoint>\n"
    "        </Track>\n"
    "      </Lap>\n";

// Starts at the closing Activity tag, so a notes line can be put between the lap and this tail,
// the place the TCX schema gives it.
const char* const kTcxTail =
    "    </Activity>\n"
    "  </Activities>\n"
    "</TrainingCenterDatabase>\n";

TEST_F(ExportJournal, TcxCarriesTheSportsItsSchemaKnowsAndTheNotes) {
    const std::string head = kTcxHead, lap = kTcxLap, tail = kTcxTail;
    // activity and notesLine are whole output lines with indent and line break; an empty notesLine
    // means that no Notes element may appear at all.
    struct Case {
        std::string sport, notes, activity, notesLine;
    };
    // The cycling case carries the text rules: & < > are escaped, CR LF shrinks to a single line
    // feed, a plain line feed stays and the umlaut passes unchanged. Swimming has no value of its
    // own in the schema and becomes Other, just like an empty sport.
    const std::vector<Case> cases = {
        {"", "", "    <Activity Sport=\"Other\">\n", ""},
        {"Laufen", "", "    <Activity Sport=\"Running\">\n", ""},
        {"Radfahren", "Zum See & zurück\n<schnell>\r\nEnde", "    <Activity Sport=\"Biking\">\n",
         "      <Notes>Zum See &amp; zurück\n&lt;schnell&gt;\nEnde</Notes>\n"},
        {"Schwimmen", "", "    <Activity Sport=\"Other\">\n", ""},
        {"Sonstiges", "x", "    <Activity Sport=\"Other\">\n", "      <Notes>x</Notes>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sport);
        // Every case passes a title as well. Since the whole file is compared, this also proves
        // that the title leaves no trace in the TCX.
        EXPECT_EQ(Written(WriteTCX, input(c.sport, "Titel", c.notes)), head + c.activity + lap + c.notesLine + tail);
    }
}

TEST_F(ExportJournal, GpxNamesTheTrackByTheTitleAndDescribesItByTheNotes) {
    // Stops after the opening trk tag, as the name and the optional desc are the lines that follow
    // and differ.
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
        "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" creator=\"OruxMaps\" "
        "version=\"1.1\"\n"
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
        "<trk>\n";
    const std::string rest =
        "  <trkseg>\n"
        "    <trkpt lat=\"52.100000\" lon=\"13.100000\">\n"
        "      <ele>40.000000</ele>\n"
        "      <time>2015-05-24T10:00:01.000Z</time>\n"
        "    </trkpt>\n"
        "  </trkseg>\n"
        "</trk>\n"
        "</gpx>\n";
    // A sport alone changes nothing in the GPX: the name is still the track name and there is no
    // desc line.
    EXPECT_EQ(Written(WriteGPX, input("Laufen", "", "")), head + "  <name>24-5-15 10_00_00.gpx</name>\n" + rest);
    EXPECT_EQ(Written(WriteGPX, input("", "Marathon <1>", "kalt\nnass")),
              head + "  <name>Marathon &lt;1&gt;</name>\n  <desc>kalt\nnass</desc>\n" + rest);
}

// The page is searched rather than compared in full. The line breaks around the expected title
// make sure it fills its own line, with nothing before or after it.
TEST_F(ExportJournal, MapPageIsTitledByTheTitleWhereItHasOne) {
    EXPECT_NE(Written(WriteMapPage, input("", "", "")).find("\n<title>24-5-15 10:00:00</title>\n"), std::string::npos);
    EXPECT_NE(Written(WriteMapPage, input("", "Zum See & <zurück>", ""))
                  .find("\n<title>Zum See &amp; &lt;zurück&gt;</title>\n"),
              std::string::npos);
}

// The FIT file's bytes between the header and the CRC, as hex, from the sport
// message's definition on: the sport message is the file's second.
TEST_F(ExportJournal, FitCarriesTheSportInItsSportLapAndSessionMessages) {
    // An empty sport and "Sonstiges" are different cases: the first writes no sport message, the
    // second writes one with both values 0.
    const std::string plain = Written(WriteFitFile, input("", "", ""));
    const std::string none = Written(WriteFitFile, input("Sonstiges", "", ""));
    const std::string running = Written(WriteFitFile, input("Laufen", "", ""));
    const std::string strength = Written(WriteFitFile, input("Krafttraining", "", ""));
    // The definition (6 + 2 fields of 3 bytes) and the message (1 + 2 bytes) of the sport message.
    EXPECT_EQ(running.size(), plain.size() + 15);
    // The growth is the sport message alone, so the other messages keep their length whatever the
    // sport is; only values inside them change.
    EXPECT_EQ(strength.size(), plain.size() + 15);
    // Stops at the end of the string, so a file that is too short yields fewer digits and a failed
    // comparison instead of a read out of range.
    const auto hex = [](const std::string& s, size_t from, size_t n) {
        std::string out;
        static const char* const digits = "0123456789abcdef";
        for (size_t i = from; i < from + n && i < s.size(); ++i) {
            // char may be signed; without the cast a byte from 0x80 up could turn negative and
            // index before the digit table.
            const auto b = static_cast<unsigned char>(s[i]);
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    };
    // After the header (14 bytes) and the file_id message (definition 6 + 4 * 3, data 1 + 9).
    const size_t sportAt = 14 + 18 + 10;
    // sportAt is 42. The lines below follow the layout: record header and two zero bytes, message
    // number 12, field count 2, two fields of three bytes, then the data record 06 with sport 1
    // and sub sport 0.
    EXPECT_EQ(hex(running, sportAt, 15),
              "460000"
              "0c00"
              "02"
              "000100"
              "010100"
              "06"
              "01"
              "00");
    // Strength training needs both values: sport 0x0a is 10 and sub sport 0x14 is 20. The
    // definition before them is the same as for running.
    EXPECT_EQ(hex(strength, sportAt, 15),
              "460000"
              "0c00"
              "02"
              "000100"
              "010100"
              "06"
              "0a"
              "14");
    EXPECT_EQ(hex(none, sportAt, 15),
              "460000"
              "0c00"
              "02"
              "000100"
              "010100"
              "06"
              "00"
              "00");
    EXPECT_EQ(hex(plain, sportAt, 1), "41");  // the event's definition follows the file_id at once
    // The lap's sport is its last byte, the session's sport and sub sport stand
    // before its two last fields (4 bytes): found from the end, before the
    // activity message (definition 6 + 7 * 3, data 1 + 17) and the CRC (2).
    const size_t tail = 2 + 27 + 18;
    // tail is 47 bytes. Going back 6 more, over the two last session fields (4 bytes) and the pair
    // itself (2), lands on sport and sub sport.
    EXPECT_EQ(hex(running, running.size() - tail - 6, 2), "0100");
    EXPECT_EQ(hex(strength, strength.size() - tail - 6, 2), "0a14");
    // Without a sport the session still holds both fields, as zeros, although the separate sport
    // message is absent.
    EXPECT_EQ(hex(plain, plain.size() - tail - 6, 2), "0000");
}

}  // namespace
