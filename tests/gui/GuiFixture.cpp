/*
 * Builds the databases and the window that the GUI tests work on, and reads the window's texts
 * back as lists. The small helpers each return one INSERT statement, which the Make functions
 * append to the schema and profile before MakeDb writes the file. ShownProbe then opens such a
 * file in a window, and FigureTexts and ZoneTexts take the shown values from it.
 */
#include "GuiFixture.h"

#include <QtTest>

#include "Patience.h"
#include "app/LabeledEdit.h"
#include "base/Conversions.h"
#include "data/Database.h"

namespace {
const char* const kProfile =
    "INSERT INTO config VALUES ('gender','0'),('yearOfBirth','1970'),('height','180'),"
    "('heightUnit','cm'),('weight','75'),('weightUnit','kg');\n";

std::string event(int64_t ms, int seconds, double calories, double intensity, double effect, double distance) {
    // The values must keep the order of the columns named here; heart rates, speeds and peak load
    // are fixed at 0.
    return "INSERT INTO trainingevent (timestamp, eventType, trainingTime, caloriesBurned, maxHR, avgHR,"
           " trainingIntensity, trainingEffect, recoveryAfterSports, avgSpeed, maxSpeed, distance,"
           " trainingLoadPeak, eventClass) VALUES (" +
           std::to_string(ms) + ", 1, " + std::to_string(seconds) + ", " + std::to_string(calories) + ", 0, 0, " +
           std::to_string(intensity) + ", " + std::to_string(effect) + ", 0, 0, 0, " + std::to_string(distance) +
           ", 0, 0);\n";
}

std::string sample(int64_t ms, int hr) {
    // No columns are named, so the values follow the table's own order, with the heart rate
    // standing in two of them.
    return "INSERT INTO fbData VALUES (" + std::to_string(ms) + ", " + std::to_string(hr) + ", " + std::to_string(hr) +
           ", 1);\n";
}

std::string point(int64_t ms, double lon, double lat, double alt, double speed) {
    return "INSERT INTO gpstrack VALUES (" + std::to_string(ms) + ", " + std::to_string(lon) + ", " +
           std::to_string(lat) + ", " + std::to_string(alt) + ", " + std::to_string(speed) + ", 10, 90, 5);\n";
}
}  // namespace

void MakeTrainingsDb(const std::string& path) {
    std::string sql = kCompanionSchema;
    sql += kProfile;
    const int64_t t1 = UtcMs(2015, 5, 24, 10, 15, 30);
    const int64_t t2 = UtcMs(2015, 6, 1, 5, 0, 0);
    sql += event(t1, 1800, 452.3, 70.4, 2.7, 5234.5);
    sql += event(t2, 600, 100.0, 50.0, 1.2, 800.0);
    sql += event(UtcMs(2015, 7, 7, 16, 0, 0, 250), 300, 10.0, 10.0, 0.5, 0.0);
    sql += event(UtcMs(2015, 8, 1, 22, 0, 0), 60, 1.0, 1.0, 0.1, 0.0);
    sql += sample(t1 - 60000, 200);  // before the first training
    // The average is 122.75, so truncating and rounding give different texts. The samples lie a
    // minute apart: by the pause rule the first three count 10 s each and the last 1 s, 31 s in
    // all.
    sql += sample(t1 + 60000, 100) + sample(t1 + 120000, 120) + sample(t1 + 180000, 140) + sample(t1 + 240000, 131);
    sql += sample(t2 + 60000, 90) + sample(t2 + 120000, 95);
    // The second point has altitude 0 and speed 0 among higher values, so the minimum texts depend
    // on how zeros are treated.
    sql += point(t1 + 60000, 13.40, 52.50, 100, 3) + point(t1 + 120000, 13.41, 52.51, 0, 0) +
           point(t1 + 180000, 13.42, 52.52, 120, 5) + point(t1 + 240000, 13.43, 52.53, 110, 4);
    // Spans only 0.005 each way, below the 0.01 that TrackView needs to set gpsTicked, where the
    // track above spans 0.03.
    sql += point(t2 + 60000, 13.0, 51.0, 50, 1) + point(t2 + 120000, 13.005, 51.005, 52, 1);
    MakeDb(path, sql);
}

// Samples and track points without a single training event, a second apart.
void MakeNoTrainingsDb(const std::string& path) {
    std::string sql = kCompanionSchema;
    sql += kProfile;
    const int64_t t = UtcMs(2015, 3, 1, 8, 0, 0);
    sql += sample(t, 110) + sample(t + 1000, 130);
    sql += point(t, 13.40, 52.50, 300, 2) + point(t + 1000, 13.45, 52.55, 320, 4);
    MakeDb(path, sql);
}

void MakeNotADatabase(const std::string& path) {
    // The padding takes the file past 4096 bytes, so it can't be turned down merely for being
    // empty or short.
    WriteFile(path, std::string("This is a text file, not a companion database.\n") + std::string(4096, 'x'));
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::unique_ptr<Probe> ShownProbe(const std::string& path) {
    auto w = std::make_unique<Probe>(QStringList{Q(path)});
    w->FormActivate();
    w->show();
    // Null when the window isn't exposed in time, so a caller must check the result before using
    // it.
    if (!QTest::qWaitForWindowExposed(w.get(), kPatienceMs)) return nullptr;
    return w;
}

QStringList FigureTexts(const Probe& w) {
    QStringList out;
    // The edits are numbered from 1, the zones below from 0; list index 0 is therefore edit 1.
    for (int n = 1; n <= 18; ++n) out << w.edit(n)->text();
    return out;
}

QStringList ZoneTexts(const Probe& w) {
    QStringList out;
    for (int z = 0; z < 6; ++z) out << w.zoneTime(z)->text();
    return out;
}
