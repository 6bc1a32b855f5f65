#include "app/ShownTraining.h"

#include <QMetaObject>
#include <QTimer>

#include "data/Session.h"

namespace {
constexpr int kBusyRetryMs = 50;  // how often a busy session is asked again
}

TShownTraining::TShownTraining(Session& session, QObject* parent) : QObject(parent), session_(session) {}

TShownTraining::~TShownTraining() { stopClimbing(); }

void TShownTraining::Show(int64_t index) { emit showRequested(index); }

void TShownTraining::SetFilter(const QString& line) {
    if (line == filter_) return;
    filter_ = line;
    emit filterChanged(filter_);
}

void TShownTraining::SetLoaded(int64_t shown) {
    index_ = shown;
    stopClimbing();
    climbStarted_ = false;
    // The entries first: whoever lists the trainings shows them along.
    readJournal();
    emit databaseLoaded();
    // Where the load built the index already; else after the first training shown.
    climbSoon(false);
}

bool TShownTraining::Climbing() const { return !session_.Climbed() && (climbWork_ || !climbStarted_); }

// Once the window has drawn what it shows now: the first paint comes first.
void TShownTraining::climbSoon(bool afterSelection) {
    if (!climbStarted_) QTimer::singleShot(0, this, [this, afterSelection] { climbBeside(afterSelection); });
}

// While a read of the window's is under way the session is not touched:
// again is called once it may be.
bool TShownTraining::waitForSession(const std::function<void()>& again) {
    if (!busy_ || !busy_()) return false;
    QTimer::singleShot(kBusyRetryMs, this, again);
    return true;
}

void TShownTraining::climbBeside(bool afterSelection) {
    if (climbStarted_ || waitForSession([this, afterSelection] { climbBeside(afterSelection); })) return;
    climbWork_ = session_.ClimbLater();
    if (!climbWork_) {
        // A selection builds the index where it can: without one, none will come.
        if (afterSelection) {
            climbStarted_ = true;
            emit climbsDone();
        }
        return;
    }
    climbStarted_ = true;
    stopClimb_ = false;
    const uint64_t round = ++climbRound_;
    TTrainingIndex::ClimbWork* work = climbWork_.get();
    climber_ = std::thread([this, work, round] {
        work->Run(stopClimb_);
        // Dropped unseen should this object be gone by then: it joins this thread first.
        QMetaObject::invokeMethod(this, [this, round] { takeClimbs(round); }, Qt::QueuedConnection);
    });
}

void TShownTraining::takeClimbs(uint64_t round) {
    if (round != climbRound_ || !climbWork_ || waitForSession([this, round] { takeClimbs(round); })) return;
    if (climber_.joinable()) climber_.join();
    session_.TakeClimbs(*climbWork_);
    climbWork_.reset();  // here, on the thread that owns the session's copy of the file
    emit climbsDone();
}

void TShownTraining::stopClimbing() {
    stopClimb_ = true;
    if (climber_.joinable()) climber_.join();
    climbWork_.reset();
}

void TShownTraining::readJournal() {
    journal_.clear();
    try {
        journal_ = TJournal(journalPath_, session_.path).Load();
    } catch (const EJournalError& e) {
        const QString text = QString::fromStdString(e.what());
        if (text != problemSaid_) {
            problemSaid_ = text;
            emit journalProblem(text);
        }
    }
}

void TShownTraining::SetJournalPath(const std::string& path) {
    if (path == journalPath_) return;
    journalPath_ = path;
    problemSaid_.clear();
    readJournal();
    emit journalChanged();
}

const TJournalEntry* TShownTraining::EntryOf(int64_t index) const {
    if (index < 0 || !session_.IsOpen() || static_cast<size_t>(index) >= session_.spans.size()) return nullptr;
    const auto it = journal_.find(JournalKey(session_.spans[static_cast<size_t>(index)].from));
    return it == journal_.end() ? nullptr : &it->second;
}

bool TShownTraining::ChangeEntry(int64_t index, const std::function<void(TJournalEntry&)>& change) {
    if (index < 0 || !session_.IsOpen() || static_cast<size_t>(index) >= session_.spans.size()) return false;
    const int64_t start = JournalKey(session_.spans[static_cast<size_t>(index)].from);
    try {
        const TJournalEntry e = TJournal(journalPath_, session_.path).Change(start, change);
        if (e.Empty())
            journal_.erase(start);
        else
            journal_[start] = e;
    } catch (const EJournalError& e) {
        const QString text = QString::fromStdString(e.what());
        if (text != problemSaid_) {
            problemSaid_ = text;
            emit journalProblem(text);
        }
        return false;
    }
    emit journalChanged();
    return true;
}

void TShownTraining::SetShown(int64_t index) {
    index_ = index;
    emit trainingShown(index);
    climbSoon(true);
}

void TShownTraining::SetHRMax(int32_t hrMax) {
    hrMax_ = hrMax;
    emit settingsChanged();
}
