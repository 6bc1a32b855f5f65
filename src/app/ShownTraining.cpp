#include "app/ShownTraining.h"

#include "data/Session.h"

TShownTraining::TShownTraining(Session& session, QObject* parent) : QObject(parent), session_(session) {}

void TShownTraining::Show(int64_t index) { emit showRequested(index); }

void TShownTraining::SetFilter(const QString& line) {
    if (line == filter_) return;
    filter_ = line;
    emit filterChanged(filter_);
}

void TShownTraining::SetLoaded(int64_t shown) {
    index_ = shown;
    // The entries first: whoever lists the trainings shows them along.
    readJournal();
    emit databaseLoaded();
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
}

void TShownTraining::SetHRMax(int32_t hrMax) {
    hrMax_ = hrMax;
    emit settingsChanged();
}
