// What the docks see of the window: the session loaded, the training shown,
// the user's settings and the training list's filter. The window says here
// what it has done, the docks read and subscribe, and a dock asks for a
// training through Show; so no dock holds the window, and each can be built
// and tested alone over a session of its own.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "data/Journal.h"
#include "data/TrainingIndex.h"

class Session;

class TShownTraining : public QObject {
    Q_OBJECT
public:
    explicit TShownTraining(Session& session, QObject* parent = nullptr);
    ~TShownTraining() override;

    Session& CurrentSession() const { return session_; }
    int64_t Index() const { return index_; }  // the training shown, -1 for none
    // The maximum heart rate the zones follow: the user's own, 0 for the profile's.
    int32_t HRMax() const { return hrMax_; }
    const QString& Filter() const { return filter_; }  // the training list's filter line

    // Asks the window to show the training at a 0-based position. It answers
    // with trainingShown; a training that cannot be shown leaves Index as it was.
    void Show(int64_t index);
    // A new filter line for the training list, from the list or from another dock.
    void SetFilter(const QString& line);

    // --- Said by the window, after the fact ---------------------------------
    // The trainings were read anew (a load, a reload, a file that is gone);
    // shown is the training shown now.
    void SetLoaded(int64_t shown);
    void SetShown(int64_t index);
    // Also for the same figure: a load applies it anew.
    void SetHRMax(int32_t hrMax);
    // Whether the session is in a read of the window's now; nothing here
    // touches it then (by default it never is).
    void SetSessionBusy(std::function<bool()> busy) { busy_ = std::move(busy); }

    // --- Every training's climb -------------------------------------------------
    // Made beside the window after each load, once the training index is
    // built (Session::ClimbLater), so that neither the load nor "Bestwerte"
    // waits for a pass over every GPS point. True until they are taken, or
    // the work failed (then whoever wants them climbs in a read of its own).
    bool Climbing() const;

    // --- The training journal ---------------------------------------------------
    // The journal file (by default the user's own); read again at once.
    void SetJournalPath(const std::string& path);
    const std::string& JournalPath() const { return journalPath_; }
    // Every entry as last read or written.
    const TJournalEntries& Journal() const { return journal_; }
    // The entry of the training at a 0-based position, null for none.
    const TJournalEntry* EntryOf(int64_t index) const;
    // Changes the entry of the training at index in the journal file, in one
    // transaction; false, with journalProblem, when it cannot be written.
    bool ChangeEntry(int64_t index, const std::function<void(TJournalEntry&)>& change);

signals:
    void databaseLoaded();
    void trainingShown(int64_t index);
    void settingsChanged();
    void filterChanged(const QString& line);  // only when the line differs
    void showRequested(int64_t index);
    void journalChanged();
    void climbsDone();  // the climbs were taken, or will not come from beside
    // A journal that cannot be read or written, said once per text.
    void journalProblem(const QString& text);

private:
    bool waitForSession(const std::function<void()>& again);
    void climbSoon(bool afterSelection);
    void climbBeside(bool afterSelection);
    void takeClimbs(uint64_t round);
    void stopClimbing();

    Session& session_;
    std::function<bool()> busy_;
    std::unique_ptr<TTrainingIndex::ClimbWork> climbWork_;
    std::thread climber_;
    std::atomic<bool> stopClimb_{false};
    uint64_t climbRound_ = 0;
    bool climbStarted_ = true;  // since the last load; nothing to come before one
    int64_t index_ = -1;
    int32_t hrMax_ = 0;
    QString filter_;
    void readJournal();
    std::string journalPath_ = DefaultJournalPath();
    TJournalEntries journal_;
    QString problemSaid_;
};
