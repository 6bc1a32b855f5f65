/*
 * Turns training figures into table rows and decides which of them a filter line keeps and how
 * they sort. The texts, sort keys and search text of a row are prepared when rows, GPS flags or
 * journal entries are set, and showing, sorting and filtering then only read them. The vectors
 * rows_, texts_, keys_ and search_ run in parallel, indexed by the training's position in table
 * order. SetRows comes first, since SetGps and SetEntries ignore a list whose length differs from
 * the rows. The proxy parses the filter line once and asks the filter about one source row at a
 * time.
 */
#include "app/TrainingTableModel.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "base/Conversions.h"
#include "data/Session.h"

namespace {

const char* const kHeaders[TTrainingTableModel::ColumnCount] = {
    "Nr", "Datum", "Start", "Dauer", "Strecke (km)", "Kcal", "Puls Ø", "Puls max", "Zonen", "GPS", "Belastung",
    "Sport", "Titel"};

// A value that cannot be ordered sorts before every other.
double orderable(double v) { return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v; }

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// With the decimal point of every other figure the program shows.
QString fixed(double v, int decimals) { return QString::fromStdString(FormatFixed(v, decimals)); }

// The average zone, weighted by the time in each: how hard the training was.
double meanZone(const std::array<int64_t, 6>& seconds) {
    double total = 0, weighted = 0;
    for (size_t z = 0; z < seconds.size(); ++z) {
        total += static_cast<double>(seconds[z]);
        weighted += static_cast<double>(z) * static_cast<double>(seconds[z]);
    }
    // 600 s in zone 1 and 1800 s in zone 3 give (600 + 5400) / 2400 = 2.5. Without any time the
    // result is -1, below the 0 of a training spent wholly in zone 0.
    return total > 0 ? weighted / total : -1;
}

}  // namespace

std::vector<TTrainingRow> TrainingRows(const std::vector<TTrainingFigures>& figures) {
    std::vector<TTrainingRow> rows;
    rows.reserve(figures.size());
    for (const TTrainingFigures& f : figures) {
        TTrainingRow r;
        // Assigns the figures only; gps and entry keep their defaults, not known and empty, until
        // something sets them.
        static_cast<TTrainingFigures&>(r) = f;
        r.day = LocalDay(r.start);
        rows.push_back(r);
    }
    return rows;
}

std::vector<TTrainingRow> SessionRows(Session& session) {
    std::vector<TTrainingRow> rows;
    if (!session.IsOpen()) return rows;
    // The list goes without heart rates rather than the load failing for them.
    rows = TrainingRows(SessionFigures(session, THeartRateNeed::IfReadable));
    const std::vector<int> gps = SessionGps(session);
    // Bounded by both lengths: a row without a flag keeps -1.
    for (size_t k = 0; k < rows.size() && k < gps.size(); ++k) rows[k].gps = gps[k];
    return rows;
}

std::vector<int> SessionGps(const Session& session) {
    std::vector<int> gps;
    if (!session.IsOpen()) return gps;
    gps.reserve(session.spans.size());
    for (const TTimeSpan& span : session.spans) {
        const int64_t points = session.index.GpsPoints(span);
        // A negative count means the index does not know the span, which must stay distinct from a
        // span known to hold no points.
        gps.push_back(points < 0 ? -1 : points > 0 ? 1 : 0);
    }
    return gps;
}

// --- The model ------------------------------------------------------------------

void TTrainingTableModel::SetRows(std::vector<TTrainingRow> rows) {
    // All four vectors are replaced inside the reset, so that a view asks for data only when every
    // row is prepared.
    beginResetModel();
    rows_ = std::move(rows);
    // Sized before the loop, because prepare writes into the row's place and does not append.
    texts_.assign(rows_.size(), {});
    keys_.assign(rows_.size(), {});
    search_.assign(rows_.size(), {});
    for (size_t k = 0; k < rows_.size(); ++k) prepare(k);
    endResetModel();
}

void TTrainingTableModel::SetGps(const std::vector<int>& gps) {
    // Flags in another number cannot be matched to the rows by position, so nothing changes.
    // Without rows there would be no last index to announce.
    if (gps.size() != rows_.size() || rows_.empty()) return;
    for (size_t k = 0; k < rows_.size(); ++k) {
        rows_[k].gps = gps[k];
        prepare(k);
    }
    // prepare rebuilds the whole row, but from figures that are otherwise the same, so only this
    // column's cells can differ.
    emit dataChanged(index(0, Gps), index(rowCount() - 1, Gps));
}

void TTrainingTableModel::SetEntries(const std::vector<TJournalEntry>& entries) {
    if (entries.size() != rows_.size() || rows_.empty()) return;
    for (size_t k = 0; k < rows_.size(); ++k) {
        rows_[k].entry = entries[k];
        prepare(k);
    }
    // Sport and Titel are neighbours in Column, so one span covers every cell an entry changes.
    // Its notes and tags go into the search text alone.
    emit dataChanged(index(0, Sport), index(rowCount() - 1, Titel));
}

// Works out everything from rows_[k], so it has to run again after each change to that row;
// otherwise the cell, its sort value and the search text would disagree.
void TTrainingTableModel::prepare(size_t k) {
    static const char* const kWeekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    const TTrainingRow& r = rows_[k];
    std::array<QString, ColumnCount>& t = texts_[k];
    std::array<double, ColumnCount>& v = keys_[k];
    const TDate date = r.day.Date();
    const TDateTimeParts p = DecodeDateTime(r.start);

    t[Nr] = QString::number(k + 1);
    v[Nr] = static_cast<double>(k);
    // DayOfWeek counts from 1 for Monday, hence the 1 taken off for the table of names.
    t[Datum] = QString::fromLatin1(kWeekdays[r.day.DayOfWeek() - 1]) + QLatin1Char(' ') + two(date.day) +
               QLatin1Char('.') + two(date.month) + QLatin1Char('.') + QString::fromStdString(YearText(date.year));
    v[Datum] = orderable(r.start);
    t[Start] = two(p.hour) + QLatin1Char(':') + two(p.minute);
    // Seconds since midnight: 18:30:15.500 becomes 66615.5. Trainings whose text is the same
    // minute still sort by the second.
    v[Start] = p.hour * 3600.0 + p.minute * 60.0 + p.second + p.msec / 1000.0;
    t[Dauer] = QString::fromStdString(DurationText(r.durationSeconds));
    v[Dauer] = static_cast<double>(r.durationSeconds);
    t[Strecke] = fixed(r.distance / 1000.0, 2);
    v[Strecke] = orderable(r.distance);
    t[Kcal] = fixed(r.calories, 0);
    v[Kcal] = orderable(r.calories);
    t[PulsAvg] = r.heartRate ? QString::number(r.hrAvg) : QString();
    // No heart rate sorts below any real one.
    v[PulsAvg] = r.heartRate ? r.hrAvg : -1.0;
    t[PulsMax] = r.heartRate ? QString::number(r.hrMax) : QString();
    v[PulsMax] = r.heartRate ? r.hrMax : -1.0;
    t[Zonen] = QString();  // painted as a bar
    // Zones not known get -2, so that they sort before the -1 meanZone gives for zones without any
    // time.
    v[Zonen] = r.zones ? meanZone(r.zoneSeconds) : -2.0;
    t[Gps] = r.gps == 1 ? QStringLiteral("✓") : r.gps == 0 ? QString() : QStringLiteral("?");
    v[Gps] = r.gps;
    t[Belastung] = r.zones ? fixed(r.load, 0) : QString();
    v[Belastung] = r.zones ? orderable(r.load) : -1.0;
    t[Sport] = QString::fromStdString(r.entry.sport);
    const std::vector<std::string>& sports = JournalSports();
    const auto sport = std::find(sports.begin(), sports.end(), r.entry.sport);
    // Sports sort by their place in JournalSports, not by the alphabet; one that is not in that
    // list gets -1 and sorts before those that are.
    v[Sport] = sport == sports.end() ? -1.0 : static_cast<double>(sport - sports.begin());
    t[Titel] = QString::fromStdString(OneLineText(r.entry.title));
    v[Titel] = 0;  // sorted by its text below

    QStringList words;
    for (const QString& s : t)
        if (!s.isEmpty()) words << s;
    // The notes and the tags are found too; "#intervall" finds the tag alone.
    if (!r.entry.notes.empty()) words << QString::fromStdString(r.entry.notes);
    for (const std::string& tag : r.entry.tags) words << QLatin1Char('#') + QString::fromStdString(tag);
    // The line breaks keep a filter text from matching across two fields, such as the end of one
    // text and the start of the next. Lower case here has to go with the lower case Parse gives
    // its text.
    search_[k] = words.join(QLatin1Char('\n')).toLower();
}

int TTrainingTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a cell has no rows beneath it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TTrainingTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TTrainingTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Row and column are used unchecked, so the index must be one this model made for its present
    // rows.
    const size_t row = static_cast<size_t>(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return texts_[row][static_cast<size_t>(column)];
    case SortRole: return keys_[row][static_cast<size_t>(column)];
    case Qt::TextAlignmentRole:
        if (column == Datum || column == Start || column == Sport || column == Titel)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == Gps) return int(Qt::AlignCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case ZoneSecondsRole: {
        // The empty value becomes an empty list in TZoneBarDelegate, which then paints no bar.
        if (column != Zonen || !rows_[row].zones) return {};
        QVariantList seconds;
        for (int64_t s : rows_[row].zoneSeconds) seconds << QVariant::fromValue<qint64>(s);
        return seconds;
    }
    case Qt::ToolTipRole: {
        if (column != Zonen || !rows_[row].zones) return {};
        QStringList lines;
        for (size_t z = 0; z < 6; ++z)
            lines << QStringLiteral("Zone %1: %2")
                         .arg(z)
                         .arg(QString::fromStdString(DurationText(rows_[row].zoneSeconds[z])));
        return lines.join(QLatin1Char('\n'));
    }
    default: return {};
    }
}

QVariant TTrainingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kHeaders[section]);
    if (role == Qt::ToolTipRole && section == Zonen) return QStringLiteral("Zeit in den Pulszonen 0 bis 5");
    if (role == Qt::ToolTipRole && section == Belastung)
        return QStringLiteral("Trainingsbelastung (TRIMP) aus Puls, Maximum und Ruhepuls");
    return {};
}

// --- Filter and sort ------------------------------------------------------------

namespace {
// A month by its German name or the name's first three letters, whatever the
// case: "März", "mär", "Maerz", "Mrz"; 0 for none.
int MonthOfName(const QString& name) {
    static const char* const names[] = {"januar", "februar", "märz",      "april",   "mai",      "juni",
                                        "juli",   "august",  "september", "oktober", "november", "dezember"};
    const QString n = name.toLower();
    // These two spellings are not beginnings of "märz", so the prefix test below would miss them.
    if (n == QLatin1String("maerz") || n == QLatin1String("mrz")) return 3;
    for (int k = 0; k < 12; ++k) {
        const QString full = QString::fromUtf8(names[k]);
        // Three letters are enough to tell the twelve names apart, while "ju" could be juni or
        // juli. Longer beginnings count as well: "sept" gives 9.
        if (n == full || (n.size() >= 3 && full.startsWith(n))) return k + 1;
    }
    return 0;
}
}  // namespace

// Tries the narrow readings first, in the order day, year, week, month, and takes whatever fits
// none of them as text. A number out of range does not fit either: "2015-W54" is searched for as
// text.
TTrainingFilter TTrainingFilter::Parse(const QString& line) {
    // A year as the overview's periods write it (YearText): four digits, or
    // ISO 8601's expanded form with its sign, -0001 or +10000.
    static const QString y = QStringLiteral("(\\d{4}|[+-]\\d{4,})");
    static const QRegularExpression year(QStringLiteral("^%1$").arg(y));
    static const QRegularExpression monthYear(QStringLiteral("^(\\d{1,2})\\.%1$").arg(y));
    static const QRegularExpression yearMonth(QStringLiteral("^%1-(\\d{1,2})$").arg(y));
    static const QRegularExpression isoWeek(QStringLiteral("^%1-[Ww](\\d{1,2})$").arg(y));
    static const QRegularExpression namedMonth(QStringLiteral("^(\\p{L}+)\\.?\\s+%1$").arg(y));
    TTrainingFilter f;
    const QString s = line.trimmed();
    if (s.isEmpty()) return f;
    if (const TDay day = ParseDay(s.toStdString()); day.IsValid()) {
        f.kind = Kind::Day;
        f.day = day;
        return f;
    }
    // A year of the calendar, or the line is a text.
    const auto yearOf = [&f](const QRegularExpressionMatch& m, int at) {
        bool ok = false;
        f.year = m.captured(at).toLongLong(&ok);
        return ok && f.year >= -TDay::kLastYear && f.year <= TDay::kLastYear;
    };
    QRegularExpressionMatch m;
    if ((m = year.match(s)).hasMatch() && yearOf(m, 1)) {
        f.kind = Kind::Year;
        return f;
    }
    if ((m = isoWeek.match(s)).hasMatch() && m.captured(2).toInt() >= 1 && m.captured(2).toInt() <= 53 &&
        yearOf(m, 1)) {
        f.kind = Kind::Week;
        f.week = m.captured(2).toInt();
        return f;
    }
    // Capture numbers of the month and the year: 1 and 2 for "3.2015", 2 and 1 for "2015-03".
    // While monthAt is 0 neither numeric form has matched, and a month's name is tried.
    int monthAt = 0, yearAt = 0;
    if ((m = monthYear.match(s)).hasMatch()) {
        monthAt = 1;
        yearAt = 2;
    } else if ((m = yearMonth.match(s)).hasMatch()) {
        monthAt = 2;
        yearAt = 1;
    }
    int month = monthAt ? m.captured(monthAt).toInt() : 0;
    if (!monthAt && (m = namedMonth.match(s)).hasMatch()) {
        month = MonthOfName(m.captured(1));
        yearAt = 2;
    }
    // The month is tested first: without a match it is 0, and yearOf is not asked for a capture
    // that does not exist.
    if (month >= 1 && month <= 12 && yearOf(m, yearAt)) {
        f.kind = Kind::Month;
        f.month = month;
        return f;
    }
    // yearOf may have stored a year before refusing it, so the text filter starts from a fresh
    // one.
    f = TTrainingFilter();
    f.kind = Kind::Text;
    f.text = s.toLower();
    return f;
}

TTrainingProxyModel::TTrainingProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(TTrainingTableModel::SortRole);
}

const TTrainingTableModel* TTrainingProxyModel::table() const {
    // The cast is unchecked, so no other kind of model may be set as the source.
    return static_cast<const TTrainingTableModel*>(sourceModel());
}

void TTrainingProxyModel::SetFilterLine(const QString& line) {
    filter_ = TTrainingFilter::Parse(line);
    // Rows that drop out or come back are announced as removed and inserted, which is why
    // TTrainingList holds its selection during this call.
    invalidateFilter();
}

bool TTrainingFilter::Accepts(const TTrainingTableModel& trainings, int row) const {
    const TTrainingRow& r = trainings.Rows()[static_cast<size_t>(row)];
    switch (kind) {
    case Kind::All: return true;
    case Kind::Year: return r.day.Year() == year;
    case Kind::Month: return r.day.Year() == year && r.day.Month() == month;
    case Kind::Week: {
        // The week is compared with its own ISO year, not the calendar year: 30 December 2014 lies
        // in 2015-W01 and is kept by that filter, though not by "2015".
        int64_t isoYear = 0;
        const int w = r.day.WeekNumber(&isoYear);
        return w == week && isoYear == year;
    }
    case Kind::Day: return r.day == day;
    case Kind::Text: return trainings.SearchText(row).contains(text);
    }
    return true;
}

bool TTrainingProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return filter_.Accepts(*table(), sourceRow);
}

// Asks the same Accepts as the proxy, so the count is the number of rows the proxy would show
// under that filter, without changing any view.
int64_t FilterMatches(const TTrainingTableModel& trainings, const TTrainingFilter& filter) {
    int64_t n = 0;
    for (int row = 0; row < trainings.rowCount(); ++row) n += filter.Accepts(trainings, row) ? 1 : 0;
    return n;
}

// Titles are compared themselves, because their sort keys are all 0 and would leave the rows in no
// order.
bool TTrainingProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The prepared values, not QVariants: sorting thousands of rows stays quick.
    if (left.column() == TTrainingTableModel::Titel)
        return table()->Rows()[static_cast<size_t>(left.row())].entry.title <
               table()->Rows()[static_cast<size_t>(right.row())].entry.title;
    // prepare has replaced NaN by minus infinity in these keys. A NaN compares false with every
    // number and would break the consistent order sorting depends on.
    return table()->SortKey(left.row(), left.column()) < table()->SortKey(right.row(), right.column());
}
