// What the docks see of the window: the session loaded, the training shown,
// the user's settings and the training list's filter. The window says here
// what it has done, the docks read and subscribe, and a dock asks for a
// training through Show; so no dock holds the window, and each can be built
// and tested alone over a session of its own.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "data/Journal.h"

class Session;

class TShownTraining : public QObject {
    Q_OBJECT
public:
    explicit TShownTraining(Session& session, QObject* parent = nullptr);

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
    // A journal that cannot be read or written, said once per text.
    void journalProblem(const QString& text);

private:
    Session& session_;
    int64_t index_ = -1;
    int32_t hrMax_ = 0;
    QString filter_;
    void readJournal();
    std::string journalPath_ = DefaultJournalPath();
    TJournalEntries journal_;
    QString problemSaid_;
};
