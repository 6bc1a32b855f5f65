#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureDb.h"
#include "base/Conversions.h"
#include "base/Errors.h"
#include "data/cl_config.h"

using Entries = std::vector<std::string>;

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
    const TDateSettings dates_{0, 2015};

    // A companion database whose config holds the given rows.
    std::string makeDb(const std::vector<std::pair<std::string, std::string>>& rows) {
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
        dms.Dates.year = year;
        EXPECT_EQ(config.GetAge(), year - 1990);
    }
}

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
    EXPECT_EQ(config.Pairs, (Entries{"=", "weight=", "=75"}));
    EXPECT_EQ(config.GetWeight(), 0);
    EXPECT_EQ(config.GetCaptionText(), "Männlich (0), Größe: , Gewicht: ");
}

TEST_F(ConfigTest, AFailedReadLeavesTheListEmptyAndPassesTheError) {
    const std::string path = dir_.file("noconfig.sqlite");
    MakeDb(path, "CREATE TABLE other (x);");
    FixtureDms dms(path, dates_);
    TConfig config(dms);
    try {
        config.FillData();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Tabelle fehlt: config"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(config.Pairs.empty());
    EXPECT_THROW(config.GetCaptionText(), EDatabaseError);  // the getter tries again

    MakeDb(path, "CREATE TABLE config (confName TEXT);");
    EXPECT_THROW(config.FillData(), EDatabaseError);  // a missing column
}
