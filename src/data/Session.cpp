#include "data/Session.h"

#include <algorithm>
#include <utility>

#include "base/Conversions.h"
#include "base/Errors.h"
#include "base/FileIdentity.h"
#include "data/cl_config.h"
#include "data/cl_event.h"
#include "zones/TrainingLoad.h"

// What one read of the profile and the trainings gives, taken over as a whole.
struct Session::Listing {
    std::string realPath;
    snapshot::SourceState state;
    std::string headline;
    int32_t hrMax = 0, gender = 0;
    TMemDataSet trainings;
    std::vector<std::string> tabTexts;
    std::vector<TTimeSpan> spans;
    std::vector<TDay> days;
};

namespace {
void releaseQuietly(TDMS& dm) {
    try {
        dm.Release();
    } catch (const std::exception&) {
    }
}

std::vector<int64_t> startsOf(const std::vector<TTimeSpan>& spans) {
    std::vector<int64_t> starts;
    starts.reserve(spans.size());
    for (const TTimeSpan& s : spans) starts.push_back(s.from);
    return starts;
}
}  // namespace

Session::Session(const TDateSettings& dates, TRetryPolicy retry) : retry_(retry) { dm.Dates = dates; }

void Session::retry(const std::function<void()>& read) {
    for (int attempt = 1;; ++attempt) {
        try {
            read();
            return;
        } catch (const EDatabaseChanged&) {
            if (attempt >= retry_.attempts) throw;
        }
    }
}

void Session::Read(const std::function<void()>& read) { retry(read); }

// The profile and the trainings in one read, stamped with the state that read
// saw: a write meanwhile shows as a change at the next Refresh, never as a
// state newer than the rows.
void Session::readListing(Listing& l) {
    const bool own = !dm.Holding();
    if (own) dm.Hold();
    try {
        {
            TConfig config(dm);
            config.FillData();
            l.headline = config.GetCaptionText();
            l.gender = config.GetGender();
            l.hrMax = ComputeHRMax(config.GetWeight(), l.gender, config.GetAge());
        }
        l.tabTexts.clear();
        l.spans.clear();
        l.days.clear();
        TTrainingevent reader;
        reader.SetDataSet(dm, l.trainings);
        for (l.trainings.First(); !l.trainings.Eof(); l.trainings.Next()) {
            const double start = l.trainings.FieldByName("datum").AsDateTime();
            l.tabTexts.push_back(DateTimeToStr(start));
            l.days.push_back(LocalDay(start));
            l.spans.push_back(TrainingSpan(l.trainings));
        }
        l.trainings.First();
        l.realPath = dm.ReadPath();
        l.state = dm.ReadSource();
        if (own) dm.Release();
    } catch (...) {
        if (own) releaseQuietly(dm);
        throw;
    }
}

void Session::take(Listing& l) {
    realPath_ = std::move(l.realPath);
    loaded_ = std::move(l.state);
    headline = std::move(l.headline);
    hrMax = l.hrMax;
    gender = l.gender;
    trainings.Swap(l.trainings);
    tabTexts = std::move(l.tabTexts);
    spans = std::move(l.spans);
    days = std::move(l.days);
    index.Reset(spans);
    forgetFigures();
    open_ = true;
}

void Session::Open(const std::string& name) {
    Close();
    path = name;
    dm.DBFileName = name;
    const FileIdentity id = IdentityOf(name);
    if (id.denied) throw EPermissionError(name);
    if (!id.exists) throw EDatabaseError("Datei nicht gefunden: " + name);
    // A FIFO or a device would block or never end; only a plain file is a database.
    if (!id.regular) throw EDatabaseError("Keine Datei: " + name);
    Listing l;
    if (!holding_) {
        retry([&] { readListing(l); });
        take(l);
        return;
    }
    try {
        startHeld([&] {
            readListing(l);
            take(l);
        });
    } catch (...) {
        Close();
        throw;
    }
}

// The reads that begin a held run, and the index built in the same read; a
// writer met by them makes them again in a new read, as nothing of them has
// gone out yet.
void Session::startHeld(const std::function<void()>& read) {
    for (int attempt = 1;; ++attempt) {
        try {
            read();
            index.Prepare(dm);
            return;
        } catch (const EDatabaseChanged&) {
            releaseQuietly(dm);
            dm.Hold();
            if (attempt >= retry_.attempts) throw;
        }
    }
}

void Session::Hold() {
    if (holding_) return;
    holding_ = true;
    dm.Hold();
    if (!open_) return;
    try {
        startHeld([&] {
            // The read begins; where it sees the state of the load, the trainings stand.
            dm.SQLQ1.SQL = "SELECT 1";
            dm.OpenSQL1();
            dm.CloseSQL1();
            if (dm.ReadPath() == realPath_ && dm.ReadSource() == loaded_) return;
            Listing l;
            readListing(l);
            // Written since the load: the trainings of this read, in the place
            // of the ones shown where they are the same trainings.
            if (l.realPath != realPath_ || l.tabTexts != tabTexts || startsOf(l.spans) != startsOf(spans))
                throw EDatabaseChanged("Die Datenbank hat sich beim Lesen geändert");
            const int64_t at = trainings.RecNo();
            take(l);
            if (at >= 0) trainings.MoveTo(at);
        });
    } catch (...) {
        holding_ = false;
        releaseQuietly(dm);
        throw;
    }
}

void Session::Release() {
    if (!holding_) return;
    holding_ = false;
    dm.Release();
}

void Session::SetHeartRateSettings(const THeartRateSettings& settings) {
    const int32_t max = settings_.MaxOverride(), rest = settings_.RestOverride();
    settings_ = settings;
    settings_.OverrideMax(max);
    settings_.OverrideRest(rest);
}

THeartRateLimits Session::LimitsOf(size_t at) const {
    return settings_.InForce(at < days.size() ? days[at] : TDay(), hrMax);
}

void Session::forgetFigures() {
    std::vector<TPulsFigures>().swap(figures_);
    figuresKnown_ = false;
}

const std::vector<TPulsFigures>& Session::Figures() {
    static const std::vector<TPulsFigures> none;
    if (!open_ || spans.empty()) return none;
    // The figures of the state the trainings were read from.
    readOfLoadedState([&] { return index.TalliedFrom(realPath_, loaded_); }, [&] { index.Tally(dm); });
    // Made again from the tallies, without a read, when they or the settings change.
    if (figuresKnown_ && figuresGeneration_ == index.TallyGeneration() && figuresSettings_ == settings_)
        return figures_;
    figures_.clear();
    figures_.reserve(spans.size());
    // A few rows at most: each one's weights are worked out once.
    std::vector<std::pair<THeartRateLimits, TLoadWeights>> weights;
    for (size_t k = 0; k < spans.size(); ++k) {
        const TPulsTally& tally = index.TallyOf(spans[k]);
        const THeartRateLimits limits = LimitsOf(k);
        auto w = std::find_if(weights.begin(), weights.end(), [&](const auto& e) { return e.first == limits; });
        if (w == weights.end()) w = weights.insert(weights.end(), {limits, TLoadWeights(limits, gender)});
        figures_.push_back(tally.Figures(limits.max));
        figures_.back().load = w->second.Load(tally);
    }
    figuresKnown_ = true;
    figuresGeneration_ = index.TallyGeneration();
    figuresSettings_ = settings_;
    return figures_;
}

void Session::Climb() {
    if (!open_ || spans.empty()) return;
    readOfLoadedState([&] { return index.ClimbedFrom(realPath_, loaded_); }, [&] { index.Climb(dm); });
}

std::unique_ptr<TTrainingIndex::ClimbWork> Session::ClimbLater() const {
    if (!open_ || spans.empty() || !index.BuiltFrom(realPath_, loaded_)) return nullptr;
    return index.ClimbLater(dm);
}

bool Session::TakeClimbs(TTrainingIndex::ClimbWork& work) { return open_ && index.TakeClimbs(work); }

// What the index holds of the state the trainings were read from: a file
// written since the load is read again as a whole, in one read, where its
// trainings are still those shown; otherwise the next Refresh reloads it.
void Session::readOfLoadedState(const std::function<bool()>& has, const std::function<void()>& read) {
    if (has() && (holding_ || unchanged())) return;
    asOneRun([&] {
        if (!has()) retry(read);
        if (!has()) throw EDatabaseChanged("Die Datenbank hat sich beim Lesen geändert");
    });
}

bool Session::unchanged() const {
    try {
        const std::string real = snapshot::Resolve(path);
        return real == realPath_ && snapshot::StateOf(real) == loaded_;
    } catch (const std::exception&) {
        return false;
    }
}

void Session::Close() {
    open_ = false;
    realPath_.clear();
    loaded_ = {};
    headline.clear();
    hrMax = 0;
    gender = 0;
    TMemDataSet none;
    trainings.Swap(none);
    tabTexts.clear();
    spans.clear();
    days.clear();
    index.Reset({});
    forgetFigures();
}

void Session::Select(int64_t at, SelectedTraining& sel) {
    if (!open_) throw EDatabaseError("Keine Datenbank geladen: " + path);
    retry([&] {
        sel.puls.reset();
        SelectTrainingAt(trainings, at);
        const TTimeSpan w = TrainingSpan(trainings);

        auto puls = std::make_unique<TfbData>();
        index.SetPulsData(dm, w, *puls, sel.samples);
        sel.limits = LimitsOf(static_cast<size_t>(std::max<int64_t>(at, 0)));
        sel.hrMax = sel.limits.max;
        sel.gender = gender;
        sel.samples.First();
        sel.puls = std::move(puls);  // set once the samples are complete

        TGpsTrack gps;
        index.SetGpsData(dm, w, gps, sel.track);
        sel.trackRecord = gps.TrackPoint;
        sel.track.First();
    });
}

// In one held read, through the training index: built once in it, then every
// training reads only its own rows.
void Session::ForEach(const std::function<void(size_t index, SelectedTraining& sel)>& each) {
    asOneRun([&] {
        const size_t total = tabTexts.size();
        for (size_t k = 0; k < total; ++k) {
            SelectedTraining sel;
            Select(static_cast<int64_t>(k), sel);
            each(k, sel);
        }
    });
}

// Held as one run, unless the caller holds already; a run that fails lets go
// without the end's check, whose "changed" would hide the failure.
void Session::asOneRun(const std::function<void()>& run) {
    if (holding_) return run();
    Hold();
    try {
        run();
    } catch (...) {
        holding_ = false;
        releaseQuietly(dm);
        throw;
    }
    Release();
}

TFileChange Session::Refresh(int64_t& at) {
    if (!open_) return TFileChange::None;
    std::string real;
    try {
        real = snapshot::Resolve(path);
    } catch (const EDatabaseError&) {
        Close();
        at = 0;
        return TFileChange::Vanished;
    }
    const snapshot::SourceState now = snapshot::StateOf(real);
    if (!now.db.exists || !now.db.regular) {
        Close();
        at = 0;
        return TFileChange::Vanished;
    }
    // A link that names another file counts as a replacement too.
    const bool replaced = real != realPath_ || now.db.device != loaded_.db.device || now.db.inode != loaded_.db.inode;
    if (!replaced && now == loaded_) return TFileChange::None;

    // The training asked for is known by its start and its place among those of
    // the same start: a training still being recorded grows at its end.
    const bool known = at >= 0 && at < static_cast<int64_t>(spans.size());
    const int64_t start = known ? spans[static_cast<size_t>(at)].from : 0;
    int64_t nth = 0;
    for (int64_t k = 0; known && k < at; ++k) nth += spans[static_cast<size_t>(k)].from == start ? 1 : 0;

    Listing l;
    try {
        retry([&] { readListing(l); });
    } catch (const EDatabaseChanged&) {
        // A writer at work: the trainings loaded stay, unless their file is gone.
        if (replaced) Close();
        throw;
    } catch (...) {
        // The file cannot be read as the database loaded any more.
        Close();
        throw;
    }
    const bool sameList = !replaced && l.tabTexts == tabTexts && startsOf(l.spans) == startsOf(spans);
    take(l);
    at = 0;
    for (size_t k = 0; known && k < spans.size(); ++k)
        if (spans[k].from == start && nth-- == 0) {
            at = static_cast<int64_t>(k);
            break;
        }
    SelectTrainingAt(trainings, at);
    return sameList ? TFileChange::Written : TFileChange::Reloaded;
}

std::optional<TGpsTrackpoint> ProfileTrack(const TMemDataSet& trainings, const TMemDataSet& samples,
                                           std::vector<std::string> levels, TMemDataSet& track) {
    if (!trainings.Active() || trainings.RecordCount() == 0) return std::nullopt;
    TGpsTrack profile;
    profile.SetETDataSet(track, trainings.FieldByName("datum").AsDateTime(),
                         trainings.FieldByName("trainingEnded").AsDateTime(),
                         static_cast<int32_t>(samples.RecordCount()), std::move(levels));
    track.First();
    return profile.TrackPoint;
}
