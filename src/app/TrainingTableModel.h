// The rows of the training list: every training of the database with its
// texts and sort values worked out once per load, so that showing, sorting
// and filtering thousands of rows only reads what is prepared.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "base/Calendar.h"
#include "data/Journal.h"
#include "figures/TrainingFigures.h"

class Session;

// One training as the list shows it: its figures (start, durationSeconds,
// distance, calories; hrAvg, hrMax and zoneSeconds where heartRate), and
// what the list adds.
struct TTrainingRow : TTrainingFigures {
    TDay day;             // the calendar day of start
    int gps = -1;         // GPS points recorded: 1 some, 0 none, -1 not known
    TJournalEntry entry;  // its journal entry; empty for none
};

// The trainings in table order (row k is the tab at position k), as
// SessionFigures makes them.
std::vector<TTrainingRow> TrainingRows(const std::vector<TTrainingFigures>& figures);

// The rows of every training of a session, none when it is closed: heart-rate
// figures where they can be read, GPS flags as far as its index knows them.
std::vector<TTrainingRow> SessionRows(Session& session);
// The GPS flags of every training in table order (see TTrainingRow::gps), as
// far as the session's index knows them; it is built by the first selection.
std::vector<int> SessionGps(const Session& session);

class TTrainingTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Nr, Datum, Start, Dauer, Strecke, Kcal, PulsAvg, PulsMax, Zonen, Gps, Belastung, Sport, Titel, ColumnCount
    };
    enum Role {
        SortRole = Qt::UserRole,  // a double
        ZoneSecondsRole,          // QVariantList of six qint64, empty when not known
    };

    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<TTrainingRow> rows);
    // GPS flags of every training in table order (-1 not known); the rest stays.
    void SetGps(const std::vector<int>& gps);
    // The journal entries of every training in table order (empty: none); the rest stays.
    void SetEntries(const std::vector<TJournalEntry>& entries);
    const std::vector<TTrainingRow>& Rows() const { return rows_; }

    // What the proxy compares and searches; row is a source row.
    double SortKey(int row, int column) const { return keys_[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    const QString& SearchText(int row) const { return search_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void prepare(size_t row);

    std::vector<TTrainingRow> rows_;
    std::vector<std::array<QString, ColumnCount>> texts_;
    std::vector<std::array<double, ColumnCount>> keys_;
    std::vector<QString> search_;  // the row's texts, lower case, one per line; a tag as "#tag"
};

// What the filter line asks for: a year ("2015"), a month ("3.2015",
// "03.2015", "2015-03", "März 2015"), an ISO 8601 week ("2015-W11", of its
// ISO year), a day (as ParseDay reads it: "14.3.2015", "2015-03-14") or any
// other text, found in a row's texts whatever its case. An empty line keeps
// every row.
struct TTrainingFilter {
    enum class Kind { All, Year, Month, Week, Day, Text } kind = Kind::All;
    int64_t year = 0;
    int month = 0;
    int week = 0;
    TDay day;
    QString text;  // lower case
    static TTrainingFilter Parse(const QString& line);
    bool Accepts(const TTrainingTableModel& trainings, int row) const;
};

// Sorts by the columns' values (dates by their value, durations by seconds),
// filters by TTrainingFilter.
class TTrainingProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TTrainingProxyModel(QObject* parent = nullptr);
    void SetFilterLine(const QString& line);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const TTrainingTableModel* table() const;
    TTrainingFilter filter_;
};

// The rows of trainings that filter keeps.
int64_t FilterMatches(const TTrainingTableModel& trainings, const TTrainingFilter& filter);
