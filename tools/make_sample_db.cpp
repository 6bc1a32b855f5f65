// Writes a synthetic companion database (pulsedb.sqlite layout), deterministic from a seed.
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sample_model.h"

namespace fs = std::filesystem;
using namespace sample;

namespace {

constexpr const char* kUsage =
    "usage: make_sample_db --out FILE [--seed N] [--preset sample|large|long|day] [--trainings N] [--empty-events]\n";

// The column names, longnitude included, are repeated in the INSERT statements further down and
// must match them letter for letter.
constexpr const char* kSchema =
    "CREATE TABLE config (confName TEXT, confVal TEXT);"
    "CREATE TABLE trainingevent (timestamp INTEGER, eventType INTEGER, trainingTime INTEGER,"
    " caloriesBurned REAL, maxHR REAL, avgHR REAL, trainingIntensity REAL, trainingEffect REAL,"
    " recoveryAfterSports REAL, avgSpeed REAL, maxSpeed REAL, distance REAL, trainingLoadPeak INTEGER,"
    " eventClass INTEGER);"
    "CREATE TABLE fbData (timestamp INTEGER, correctedHr INTEGER, rawHr INTEGER, quality INTEGER);"
    "CREATE TABLE gpstrack (timestamp INTEGER, longnitude REAL, latitude REAL, altitude REAL,"
    " groundspeed REAL, distance REAL, direction REAL, accuracy REAL);";

struct Options {
    std::string out;
    uint64_t seed = 1;
    Preset preset = Preset::Sample;
    // -1 stands for not given; ParseArgs replaces it by the default of the preset, so Generate
    // gets 0 or more.
    int trainings = -1;
    bool emptyEvents = false;
};

// Kept apart from other errors so that main can answer a wrong command line with the usage text
// and exit code 2, and a failed write with code 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts a number only if it uses up the whole text and lies within lo and hi, both included.
// "12x" stops early and is refused, as is an empty text; for an unsigned T a minus sign is refused
// too, instead of wrapping round to a huge value.
template <class T>
T ParseNumber(std::string_view text, T lo, T hi, const char* what) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        throw UsageError(std::string("bad value for ") + what + ": " + std::string(text));
    return value;
}

Options ParseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. The views stay valid because they point into argv.
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw UsageError(std::string("missing value for ") + std::string(arg));
            return argv[++i];
        };
        if (arg == "--out") {
            o.out = value();
        } else if (arg == "--seed") {
            o.seed = ParseNumber<uint64_t>(value(), 0, UINT64_MAX, "--seed");
        } else if (arg == "--preset") {
            const std::string_view p = value();
            if (p == "sample")
                o.preset = Preset::Sample;
            else if (p == "large")
                o.preset = Preset::Large;
            else if (p == "long")
                o.preset = Preset::Long;
            else if (p == "day")
                o.preset = Preset::Day;
            else
                throw UsageError("unknown preset: " + std::string(p));
        } else if (arg == "--trainings") {
            o.trainings = ParseNumber<int>(value(), 0, 10000, "--trainings");
        } else if (arg == "--empty-events") {
            o.emptyEvents = true;
        } else {
            throw UsageError("unknown argument: " + std::string(arg));
        }
    }
    if (o.out.empty()) throw UsageError("--out is required");
    // Done after the loop, so --trainings and --preset may come in either order. An explicit 0 is
    // kept and gives a database without trainings.
    if (o.trainings < 0) o.trainings = DefaultTrainings(o.preset);
    return o;
}

// Owns the connection. It must outlive every Insert made on it, as SQLite does not close a
// connection that still has open statements.
class Db {
public:
    explicit Db(const std::string& path) {
        // NOMUTEX drops SQLite's locking of the connection, which is fine only as long as one
        // thread at a time uses it.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &h_, flags, nullptr) != SQLITE_OK) {
            // A failed open still hands out a handle, which the destructor never sees.
            const std::string msg = h_ ? sqlite3_errmsg(h_) : "cannot open database";
            // The message was copied first because its text belongs to the handle. Closing a null
            // handle does nothing.
            sqlite3_close(h_);
            throw std::runtime_error(msg);
        }
    }
    ~Db() { sqlite3_close(h_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    // Runs all statements in the text and stops at the first that fails.
    void exec(const char* sql) {
        if (sqlite3_exec(h_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }
    sqlite3* handle() const { return h_; }
    // Reports the last error of the connection, so it has to be called before anything else uses
    // the handle.
    [[noreturn]] void fail() const { throw std::runtime_error(h_ ? sqlite3_errmsg(h_) : "cannot open database"); }

private:
    sqlite3* h_ = nullptr;
};

// One prepared statement used for many rows. The binders return the object, so a row is a chain of
// bindings that ends in run; parameter numbers start at 1.
class Insert {
public:
    Insert(Db& db, const char* sql) : db_(db) {
        // If this throws, the destructor does not run, but a failed prepare leaves no statement
        // behind to free.
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &st_, nullptr) != SQLITE_OK) db.fail();
    }
    ~Insert() { sqlite3_finalize(st_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;
    Insert& i(int col, int64_t v) {
        sqlite3_bind_int64(st_, col, v);
        return *this;
    }
    Insert& d(int col, double v) {
        sqlite3_bind_double(st_, col, v);
        return *this;
    }
    Insert& t(int col, const char* v) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive
        // until run is done. The texts passed by WriteConfig are literals.
        sqlite3_bind_text(st_, col, v, -1, SQLITE_STATIC);
        return *this;
    }
    void run() {
        if (sqlite3_step(st_) != SQLITE_DONE) db_.fail();
        // Makes the statement ready for the next row. The old bindings survive a reset, so each
        // row has to bind all its parameters again.
        sqlite3_reset(st_);
    }

private:
    Db& db_;
    sqlite3_stmt* st_ = nullptr;
};

// Now and then holds a row back so that it lands after its successor:
// the phone app's tables are mostly, not strictly, in time order.
template <class Row, class Write>
class Shuffler {
public:
    // A meanGap of 0 turns the swapping off: rows pass straight through and nothing is drawn from
    // rng.
    Shuffler(Rng& rng, int64_t meanGap, Write write) : rng_(rng), meanGap_(meanGap), write_(write) {
        countdown_ = nextGap();
    }
    // With A held back, the push of B writes B and then A, which counts as one swap. A held row
    // waits for exactly one successor, so rows never move by more than one place.
    void push(const Row& row) {
        ++rows_;
        if (held_) {
            write_(row);
            write_(heldRow_);
            held_ = false;
            ++swaps_;
        } else if (meanGap_ > 0 && --countdown_ == 0) {
            heldRow_ = row;
            held_ = true;
            countdown_ = nextGap();
        } else {
            write_(row);
        }
    }
    // Must be called after the last push, or a row still held would be lost. With no successor it
    // lands in its proper place and is not counted as a swap.
    void finish() {
        if (held_) write_(heldRow_);
        held_ = false;
    }
    int64_t rows() const { return rows_; }
    int64_t swaps() const { return swaps_; }

private:
    // Gives 1 to 2 * meanGap, so for 100 a value from 1 to 200, about 100 on average. The least
    // value is 1 because push counts down before it compares with 0; a start at 0 would skip past
    // it.
    int64_t nextGap() { return meanGap_ > 0 ? 1 + rng_.below(2 * meanGap_) : 0; }
    Rng& rng_;
    int64_t meanGap_;
    // The lambdas passed in refer to a local Insert, so the Insert must be declared before the
    // shuffler and live longer.
    Write write_;
    int64_t countdown_ = 0, rows_ = 0, swaps_ = 0;
    bool held_ = false;
    Row heldRow_{};
};

// Lets the caller name only the row type while the type of the lambda, which cannot be written
// out, is deduced.
template <class Row, class Write>
Shuffler<Row, Write> MakeShuffler(Rng& rng, int64_t meanGap, Write write) {
    return Shuffler<Row, Write>(rng, meanGap, write);
}

// Filled while the samples and points are generated and read when the event rows are written.
struct TrainingStats {
    int64_t hrSum = 0, hrCount = 0;
    int hrMax = 0;
    double distance = 0, maxSpeed = 0;
};

// Only pointers, so that a held row stays cheap to copy. They point into the vectors of Generate,
// which must not change size while event rows are being pushed.
struct EventRow {
    const Plan* plan;
    const TrainingStats* stats;
};

// All values are stored as text, the numbers too, since confVal is a TEXT column.
void WriteConfig(Db& db) {
    static const char* const kProfile[][2] = {
        {"gender", "0"},        {"yearOfBirth", "1980"}, {"height", "182"},      {"heightUnit", "cm"},
        {"weight", "76"},       {"weightUnit", "kg"},    {"restingHr", "58"},    {"language", "de"},
        {"distanceUnit", "km"}, {"autoSync", "1"},       {"firmware", "2.1.14"}, {"ledBrightness", "2"},
    };
    Insert ins(db, "INSERT INTO config (confName, confVal) VALUES (?1, ?2)");
    for (const auto& kv : kProfile) ins.t(1, kv[0]).t(2, kv[1]).run();
}

void WriteEvent(Insert& ins, const Plan& p, const TrainingStats& s) {
    const double minutes = p.durationS / 60.0;
    // Without samples the average is 0. The limits below then take over: 3 kcal per minute,
    // intensity 0 and effect 1.
    const double avgHr = s.hrCount ? static_cast<double>(s.hrSum) / static_cast<double>(s.hrCount) : 0;
    // Rough energy model: about 10 kcal per minute at an average of 150 bpm.
    const double calories = std::round(minutes * std::max(3.0, 10.0 * (avgHr - 60) / 90) * 10) / 10;
    // The position of the average between 58 and 185 bpm, in percent. An average of 150 over 60
    // minutes gives 92 / 127 = 72.4, from which the effect is 1 + 27.4 / 12 = 3.3, the recovery
    // 26.4 and the calories 600.
    const double intensity = std::clamp((avgHr - 58) / (185 - 58) * 100, 0.0, 100.0);
    const double effect =
        std::round(std::clamp(1 + (intensity - 45) / 12 * std::sqrt(minutes / 60), 1.0, 5.0) * 10) / 10;
    const int eventType = p.kind == Kind::Run ? 1 : p.kind == Kind::Ride ? 2 : p.kind == Kind::Indoor ? 3 : 4;
    // Speeds and distance are 0 without GPS. Dividing by the duration is possible because
    // MakePlans makes no training shorter than 60 s.
    ins.i(1, p.startMs)
        .i(2, eventType)
        .i(3, p.durationS)
        .d(4, calories)
        .d(5, s.hrMax)
        .d(6, std::round(avgHr * 10) / 10)
        .d(7, std::round(intensity * 10) / 10)
        .d(8, effect)
        .d(9, std::round(effect * 80) / 10)
        .d(10, p.gps ? s.distance / p.durationS : 0.0)
        .d(11, p.gps ? s.maxSpeed : 0.0)
        .d(12, p.gps ? std::round(s.distance * 10) / 10 : 0.0)
        .i(13, static_cast<int64_t>(effect * 40 + minutes))
        .i(14, 1)
        .run();
}

struct Summary {
    size_t trainings = 0;
    int64_t fbRows = 0, gpsRows = 0, outOfOrder = 0;
};

// Writes all tables to a new file at path. The order matters: the passes over heart rate and GPS
// fill stats, and the event rows come last because they are calculated from it.
Summary Generate(const Options& o, const std::string& path) {
    const std::vector<Plan> plans = MakePlans(o.preset, o.trainings, o.seed);
    const bool large = o.preset == Preset::Large;
    std::vector<TrainingStats> stats(plans.size());
    // Stream 7 is separate from the streams 0, 1 and 2 used for plans and tracks, so holding rows
    // back changes their order but none of their values.
    Rng shuffleRng(o.seed, 7);
    Summary sum;
    sum.trainings = plans.size();

    Db db(path);
    // Nothing to protect while the file is still a temporary: skip the journal.
    db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;");
    db.exec(kSchema);
    // One transaction around all rows; otherwise each INSERT would be a transaction of its own,
    // which is far slower.
    db.exec("BEGIN");
    WriteConfig(db);
    {
        // The block ends the life of the statement before the COMMIT and before the connection is
        // closed.
        Insert ins(db, "INSERT INTO fbData (timestamp, correctedHr, rawHr, quality) VALUES (?1, ?2, ?3, ?4)");
        // Only the large preset swaps rows, here about once in 24000; the others are strictly in
        // time order.
        auto out = MakeShuffler<HrSample>(shuffleRng, large ? 24000 : 0, [&](const HrSample& s) {
            ins.i(1, s.timestampMs).i(2, s.correctedHr).i(3, s.rawHr).i(4, s.quality).run();
        });
        for (size_t k = 0; k < plans.size(); ++k) {
            HrTrack track(plans[k]);
            HrSample s;
            // The rows are generated one at a time and written at once, so even a training of
            // millions of seconds is never held in memory.
            while (track.next(s)) {
                stats[k].hrSum += s.correctedHr;
                stats[k].hrCount += 1;
                stats[k].hrMax = std::max(stats[k].hrMax, s.correctedHr);
                out.push(s);
            }
        }
        out.finish();
        sum.fbRows = out.rows();
        sum.outOfOrder += out.swaps();
    }
    {
        Insert ins(db,
                   "INSERT INTO gpstrack (timestamp, longnitude, latitude, altitude, groundspeed, distance,"
                   " direction, accuracy) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        auto out = MakeShuffler<GpsPoint>(shuffleRng, large ? 18000 : 0, [&](const GpsPoint& g) {
            ins.i(1, g.timestampMs)
                .d(2, g.longitude)
                .d(3, g.latitude)
                .d(4, g.altitude)
                .d(5, g.groundspeed)
                .d(6, g.distance)
                .d(7, g.direction)
                .d(8, g.accuracy)
                .run();
        });
        for (size_t k = 0; k < plans.size(); ++k) {
            // An indoor training gets no points, and its distance and top speed stay 0.
            if (!plans[k].gps) continue;
            GpsTrack track(plans[k]);
            GpsPoint g;
            while (track.next(g)) {
                // The distance of a point is the step from the point before it, so the sum is the
                // length of the whole track.
                stats[k].distance += g.distance;
                stats[k].maxSpeed = std::max(stats[k].maxSpeed, g.groundspeed);
                out.push(g);
            }
        }
        out.finish();
        sum.gpsRows = out.rows();
        sum.outOfOrder += out.swaps();
    }
    // With --empty-events the table exists but has no rows, while samples and points are written
    // as usual.
    if (!o.emptyEvents) {
        Insert ins(
            db,
            "INSERT INTO trainingevent (timestamp, eventType, trainingTime, caloriesBurned, maxHR, avgHR,"
            " trainingIntensity, trainingEffect, recoveryAfterSports, avgSpeed, maxSpeed, distance,"
            " trainingLoadPeak, eventClass) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
        auto out = MakeShuffler<EventRow>(shuffleRng, large ? 100 : 0,
                                          [&](const EventRow& e) { WriteEvent(ins, *e.plan, *e.stats); });
        for (size_t k = 0; k < plans.size(); ++k) out.push({&plans[k], &stats[k]});
        out.finish();
        sum.outOfOrder += out.swaps();
    }
    db.exec("COMMIT");
    // Leave the file as the app would: ordinary rollback journal.
    db.exec("PRAGMA journal_mode=DELETE");
    return sum;
}

// Does not throw: a missing file is no error, and a file that cannot be removed is passed over
// silently.
void RemoveIfThere(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = ParseArgs(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "make_sample_db: " << e.what() << "\n" << kUsage;
        return 2;
    }
    // Built beside the target, so the rename stays in one directory and an older database remains
    // whole until the new one is complete.
    const std::string tmp = o.out + ".partial";
    try {
        // A leftover from an interrupted run would be opened as it is, and CREATE TABLE would fail
        // on its tables.
        RemoveIfThere(tmp);
        RemoveIfThere(tmp + "-journal");
        // The connection is closed when Generate returns, so the file is finished before it is
        // renamed.
        const Summary s = Generate(o, tmp);
        // A journal or WAL left by an older file of that name would be replayed into the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) RemoveIfThere(o.out + suffix);
        fs::rename(tmp, o.out);
        std::cout << "wrote " << o.out << ": " << s.trainings << " trainings"
                  << (o.emptyEvents ? " (trainingevent left empty)" : "") << ", " << s.fbRows << " fbData rows, "
                  << s.gpsRows << " gpstrack rows, " << s.outOfOrder << " rows out of order\n";
    } catch (const std::exception& e) {
        // Generate's connection is already closed here by the unwinding, so nothing holds the file
        // open.
        RemoveIfThere(tmp);
        std::cerr << "make_sample_db: cannot write " << o.out << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
