/*
 * Writes small SQLite files with chosen config rows, reads them through TConfig and checks the
 * entry list, the getters, the headline and the maximum heart rate worked out from them. The rows
 * are read as one comma-separated text and split again, so a comma, blank or quote inside a value
 * changes the entries that follow; the first test pins that splitting on its own. Getters look
 * names up in Pairs and load the rows themselves while that list is empty. The last tests carry
 * the maximum on into the zone functions, which take it as a plain number and never see the
 * database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/cl_config.h"
#include "zones/Zones.h"

using Entries = std::vector<std::string>;

// A comma with the blanks after it counts as one break, and so does a run of blanks. An empty text
// has no entry at all, yet a comma at the end still opens one: "a=1, " gives "a=1" and "". A
// closing quote ends its entry even without a separator, so the text right behind it becomes the
// next entry.
TEST(CommaText, SplitsAsThePlatformStringListDoes) {
    struct Case {
        const char* text;
        Entries entries;
    };
    const Case cases[] = {
        {"", {}},
        {"gender=0, height=180", {"gender=0", "height=180"}},
        {"a=1,b=2", {"a=1", "b=2"}},
        // A value is cut at its first comma or blank; the rest stands alone, without a name.
        {"height=1,80, heightUnit=cm", {"height=1", "80", "heightUnit=cm"}},
        {"name=John Smith, x=1", {"name=John", "Smith", "x=1"}},
        {"a=1\tb=2\nc=3", {"a=1", "b=2", "c=3"}},
        {"   lead=1", {"lead=1"}},
        {"a=1,,b=2", {"a=1", "", "b=2"}},
        {"a=1, ", {"a=1", ""}},
        {"a=", {"a="}},
        // Quotes count only at the start of an entry; doubled quotes stand for one.
        {"\"x=a, b\", y=2", {"x=a, b", "y=2"}},
        {"\"say \"\"hi\"\"=1\"", {"say \"hi\"=1"}},
        {"x=\"a b\"", {"x=\"a", "b\""}},
        {"\"open=unterminated, z=1", {"open=unterminated, z=1"}},
        {"\"q\"tail", {"q", "tail"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommaText(c.text), c.entries) << '"' << c.text << '"';
}

// The whole text has to be the number: a unit, a blank in front or a second sign makes it fail.
// 2147483648 is one past the range and is refused rather than wrapped to a negative value. The
// value is compared only on success, so nothing is promised here about v after a failure.
TEST(CommaText, WholeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"80", true, 80},
        {"-12", true, -12},
        {"+7", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"72.5", false, 0},
        {"80 kg", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {" 80", false, 0},
        {"99999999999999999999", false, 0},
        {"+-5", false, 0},
        {"+", false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt32(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // The year is fixed so that ages do not depend on the day the tests run: born 1975 is 40 here.
    const TDateSettings dates_{0, 2015};

    // A companion database whose config holds the given rows.
    std::string makeDb(const std::vector<std::pair<std::string, std::string>>& rows) {
        // Rows go in one by one in the order given, and tests rely on it: the first of two equal
        // names wins, and a quote opened in one row can close in the next. The path is the same on
        // every call, so a test that calls this in a loop needs MakeDb to start from a fresh file.
        std::string sql = kCompanionSchema;
        for (const auto& [name, value] : rows) sql += InsertConfig(name, value);
        const std::string path = dir_.file("pulsedb.sqlite");
        MakeDb(path, sql);
        return path;
    }

    TempDir dir_;
};

}  // namespace

TEST_F(ConfigTest, HeadlineOfAFullProfile) {
    const std::string path = makeDb({{"gender", "0"},
                                     {"yearOfBirth", "1975"},
                                     {"height", "180"},
                                     {"heightUnit", "cm"},
                                     {"weight", "80"},
                                     {"weightUnit", "kg"},
                                     {"language", "de"}});
    // The data module is given the path alone; the connection is opened by the read itself, which
    // is why it can be asked at the end whether it was closed again.
    FixtureDms dms(path, dates_);
    TConfig config(dms);
    EXPECT_EQ(config.TableName, "config");
    config.FillData();
    EXPECT_EQ(config.Pairs.size(), 7u);  // loaded at once
    EXPECT_EQ(config.GetCaptionText(), "Männlich (40), Größe: 180cm, Gewicht: 80kg");
    EXPECT_EQ(config.GetGender(), 0);
    EXPECT_EQ(config.GetAge(), 40);
    EXPECT_EQ(config.GetWeight(), 80);
    EXPECT_FALSE(dms.Connected());  // the read closed what it opened
}

TEST_F(ConfigTest, SettingsAndTheirDefaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        int32_t gender, age, weight;
        const char* headline;
    };
    // After the rows come gender, age, weight and headline. The headline prints height and weight
    // as the text that was stored, while GetWeight wants a whole number: "72.5" shows as 72.5kg
    // but counts as 0. GetGender returns the stored code, so 1 and 2 stay apart although both read
    // "Weiblich". A missing or unreadable year of birth gives age 0, not 2015 less 0, whereas a
    // year in the future goes negative: 2015 - 2020 = -5.
    const Case cases[] = {
        {"empty table", {}, 0, 0, 0, "Männlich (0), Größe: , Gewicht: "},
        {"gender 1", {{"gender", "1"}}, 1, 0, 0, "Weiblich (0), Größe: , Gewicht: "},
        {"gender 2", {{"gender", "2"}}, 2, 0, 0, "Weiblich (0), Größe: , Gewicht: "},
        {"gender abc", {{"gender", "abc"}}, 0, 0, 0, "Männlich (0), Größe: , Gewicht: "},
        {"names ignore case",
         {{"Gender", "1"}, {"YEAROFBIRTH", "1990"}},
         1,
         25,
         0,
         "Weiblich (25), Größe: , Gewicht: "},
        {"first of two wins", {{"gender", "1"}, {"gender", "0"}}, 1, 0, 0, "Weiblich (0), Größe: , Gewicht: "},
        {"height cut at its comma",
         {{"height", "1,80"}, {"heightUnit", "m"}},
         0,
         0,
         0,
         "Männlich (0), Größe: 1m, Gewicht: "},
        {"weight not whole",
         {{"weight", "72.5"}, {"weightUnit", "kg"}},
         0,
         0,
         0,
         "Männlich (0), Größe: , Gewicht: 72.5kg"},
        {"weight with unit inside",
         {{"weight", "80 kg"}},
         0,
         0,
         80,  // cut at the blank, so the whole number survives
         "Männlich (0), Größe: , Gewicht: 80"},
        {"year of birth not a number", {{"yearOfBirth", "19x0"}}, 0, 0, 0, "Männlich (0), Größe: , Gewicht: "},
        {"future year of birth", {{"yearOfBirth", "2020"}}, 0, -5, 0, "Männlich (-5), Größe: , Gewicht: "},
        {"empty name and value", {{"", ""}, {"weight", "70"}}, 0, 0, 70, "Männlich (0), Größe: , Gewicht: 70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = makeDb(c.rows);
        FixtureDms dms(path, dates_);
        TConfig config(dms);
        // Both the database and the reader are new for each case; a reader kept from the case
        // before would still hold its filled list.
        config.FillData();
        EXPECT_EQ(config.GetGender(), c.gender);
        EXPECT_EQ(config.GetAge(), c.age);
        EXPECT_EQ(config.GetWeight(), c.weight);
        EXPECT_EQ(config.GetCaptionText(), c.headline);
    }
}

TEST_F(ConfigTest, AgeCountsCalendarYearsOnly) {
    const std::string path = makeDb({{"yearOfBirth", "1990"}});
    FixtureDms dms(path, dates_);
    TConfig config(dms);
    config.FillData();
    for (int year : {2015, 2016, 1990}) {
        // The year is changed after the rows were loaded, so the age must be worked out on each
        // call from the data module's current dates and not stored with the list: 25, 26 and then
        // 0.
        dms.Dates.year = year;
        EXPECT_EQ(config.GetAge(), year - 1990);
    }
}

// There is no separate "loaded" mark: an empty list is what makes a getter read. A profile without
// rows therefore costs a read per getter, and one with rows is kept until FillData is called.
TEST_F(ConfigTest, AnEmptyListIsLoadedAgainByEveryGetter) {
    const std::string path = makeDb({});
    FixtureDms dms(path, dates_);
    TConfig config(dms);
    config.FillData();
    EXPECT_TRUE(config.Pairs.empty());
    EXPECT_EQ(config.GetWeight(), 0);
    // The profile appears in the file: the next getter reads it, as the list was empty.
    ExecDb(path, InsertConfig("weight", "70"));
    EXPECT_EQ(config.GetWeight(), 70);
    // Now the list is filled and stays as it is.
    ExecDb(path, "UPDATE config SET confVal = '90';");
    EXPECT_EQ(config.GetWeight(), 70);
    // FillData must replace the list, not add to it. With both entries present the older
    // "weight=70" would be found first and the 90 never seen.
    config.FillData();
    EXPECT_EQ(config.GetWeight(), 90);
}

TEST_F(ConfigTest, ValuesWithCommasBlanksAndQuotes) {
    const std::string path = makeDb({{"height", "1 80"},
                                     {"heightUnit", "\"cm\""},
                                     {"weight", "80,5"},
                                     {"weightUnit", "k'g"},
                                     {"\"note", "a"},
                                     {"gender", "1\""},
                                     {"yearOfBirth", "1980"}});
    FixtureDms dms(path, dates_);
    TConfig config(dms);
    config.FillData();
    // The quote that opens in the name "note closes only in the value of gender, so the two rows
    // and the comma between them become one entry. Quotes that start after the "=" are ordinary
    // characters and stay, as in heightUnit. "1 80" and "80,5" each break in two, and their second
    // halves stand without a name, where no getter finds them.
    EXPECT_EQ(config.Pairs, (Entries{"height=1", "80", "heightUnit=\"cm\"", "weight=80", "5", "weightUnit=k'g",
                                     "note=a, gender=1", "yearOfBirth=1980"}));
    // The quoted entry swallowed the gender row, so the default holds.
    EXPECT_EQ(config.GetGender(), 0);
    EXPECT_EQ(config.GetWeight(), 80);
    EXPECT_EQ(config.GetCaptionText(), "Männlich (35), Größe: 1\"cm\", Gewicht: 80k'g");
}

TEST_F(ConfigTest, NullsReadAsEmptyTexts) {
    const std::string path = dir_.file("nulls.sqlite");
    MakeDb(path, std::string(kCompanionSchema) +
                     "INSERT INTO config VALUES (NULL, NULL);"
                     "INSERT INTO config VALUES ('weight', NULL);"
                     "INSERT INTO config VALUES (NULL, '75');");
    FixtureDms dms(path, dates_);
    TConfig config(dms);
    config.FillData();
    // The row is kept even when both columns are NULL, as a bare "=". "=75" has an empty name and
    // so does not count as a weight.
    EXPECT_EQ(config.Pairs, (Entries{"=", "weight=", "=75"}));
    EXPECT_EQ(config.GetWeight(), 0);
    EXPECT_EQ(config.GetCaptionText(), "Männlich (0), Größe: , Gewicht: ");
}

TEST_F(ConfigTest, AFailedReadLeavesTheListEmptyAndPassesTheError) {
    const std::string path = dir_.file("noconfig.sqlite");
    MakeDb(path, "CREATE TABLE other (x);");
    FixtureDms dms(path, dates_);
    TConfig config(dms);
    // Caught by hand rather than with EXPECT_THROW because the message has to name the missing
    // table.
    try {
        config.FillData();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Tabelle fehlt: config"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(config.Pairs.empty());
    EXPECT_THROW(config.GetCaptionText(), EDatabaseError);  // the getter tries again

    // The same data module is used on the new file, which works because each read opens the
    // database afresh. The table exists now, but has no confVal column.
    MakeDb(path, "CREATE TABLE config (confName TEXT);");
    EXPECT_THROW(config.FillData(), EDatabaseError);  // a missing column
}

// The profile's maximum heart rate: its formula, and asked of the data module the reader was given.
TEST(ProfileMaximum, InExactIntegers) {
    struct Case {
        int32_t weight, gender, age, hrMax;
    };
    // A weight above 0 picks the formulas that take off half the age and 0.11 of the weight, from
    // 214 for gender 1 and from 210 otherwise. Without a weight it is 223 - 0.9 * age for gender 1
    // and 226 - age otherwise. The result loses its fraction only at the end: for 50, 2, 40 it is
    // 210 - 20 - 5.5 = 184.5, so 184.
    const Case cases[] = {
        {70, 1, 30, 191},                      // 214 - 15 - 7.7 = 191.3
        {70, 0, 30, 187},                      // 210 - 15 - 7.7 = 187.3
        {0, 1, 30, 196},                       // 223 - 27
        {0, 2, 30, 196},                       // 226 - 30
        {100, 1, 20, 193},                     // exactly 193: a floating product lands a hair below
        {100, 0, 20, 189},                     // exactly 189
        {0, 1, 10, 214},                       // 223 - 9, exactly
        {0, 0, 0, 226},                        // an empty profile
        {0, 1, 0, 223},     {-5, 1, 30, 196},  // weight 0 or less: the age-only formulas
        {50, 2, 40, 184},                      // gender codes other than 1 take the second formula: 210 - 20 - 5.5
        {300, 1, 100, 131},                    // 214 - 50 - 33
        {0, 0, 226, 0},     {0, 1, 300, -47},  // 223 - 270 = -47, toward zero
        {80, 1, 500, -44},                     // 214 - 250 - 8.8 = -44.8, toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight << " gender " << c.gender << " age " << c.age);
        EXPECT_EQ(ComputeHRMax(c.weight, c.gender, c.age), c.hrMax);
    }
}

namespace {

// The caller owns the directory and must keep it for as long as the path is read.
std::string profileDb(const TempDir& dir, const std::string& rows) {
    const std::string path = dir.file("pulsedb.sqlite");
    MakeDb(path, std::string(kCompanionSchema) + rows);
    return path;
}

}  // namespace

TEST(ProfileMaximum, ComesFromTheProfileOfTheDataModuleGiven) {
    const TDateSettings dates{0, 2015};
    TempDir dir;
    const std::string path = profileDb(
        dir, InsertConfig("gender", "1") + InsertConfig("yearOfBirth", "1985") + InsertConfig("weight", "70"));
    FixtureDms dms(path, dates);
    // FillData is not called: the new reader's list is empty, so asking for the maximum loads it.
    // Born 1985 makes 30 in 2015, and 214 - 15 - 7.7 = 191.3 is cut to 191.
    int32_t hrMax = TConfig(dms).GetHRMax();
    EXPECT_EQ(hrMax, 191);
    EXPECT_EQ(PulsZone(hrMax, 150), 3);
    // 90 % of 191 is 171.9, and the bound drops the fraction.
    EXPECT_EQ(PulsZoneRange(hrMax, 5).Min, 171);

    // A changed profile is read when the maximum is asked for again.
    ExecDb(path, "UPDATE config SET confVal = '0' WHERE confName = 'weight';");
    // hrMax is a copied number, so the write to the file cannot move the zones. Only a new reader,
    // whose list starts empty, brings the changed weight in.
    EXPECT_EQ(PulsZoneRange(hrMax, 5).Min, 171);
    hrMax = TConfig(dms).GetHRMax();
    EXPECT_EQ(hrMax, 196);  // 223 - 0.9 * 30

    // No profile at all: 226.
    TempDir other;
    FixtureDms none(profileDb(other, ""), dates);
    const int32_t fresh = TConfig(none).GetHRMax();
    // Half of 226.
    EXPECT_EQ(PulsZoneRange(fresh, 0).Max, 113);
    EXPECT_EQ(fresh, 226);
}

TEST(ProfileMaximum, ZeroPutsEveryRateInTheTopZoneAndAFailedReadKeepsIt) {
    TempDir dir;
    // Born 1789: 226 - 226 = 0, so every bound is 0 and only zone 5 matches.
    const std::string path = profileDb(dir, InsertConfig("yearOfBirth", "1789"));
    FixtureDms dms(path, {0, 2015});
    const int32_t hrMax = TConfig(dms).GetHRMax();
    EXPECT_EQ(hrMax, 0);
    EXPECT_EQ(PulsZone(hrMax, 10), 5);

    MakeDb(path, "CREATE TABLE other (x);");
    int32_t broken = 150;
    // The exception leaves before the assignment is made, so a caller keeps the maximum it had.
    EXPECT_THROW(broken = TConfig(dms).GetHRMax(), EDatabaseError);
    EXPECT_EQ(broken, 150);
    EXPECT_EQ(PulsZoneColor(3), 0x008000u);  // needs no profile
}
