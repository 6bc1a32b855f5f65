/*
 * Writes one row per training, with its columns taken from TrainingFigureTable, so a figure added
 * there appears in keys, header and rows without a change here. Neighbouring figures may belong to
 * one list; keys, csvHeader and Add all walk the figures in the same order, and Add opens and
 * closes the lists as it goes. The journal columns follow at the end if asked for. The caller adds
 * rows, then calls Finish.
 */
#include "export/TrainingTable.h"

#include <string>
#include <vector>

#include "figures/FigureTable.h"

namespace {
// A figure of a list is one JSON key for the whole list but a CSV column of its own.
bool opensList(size_t k) {
    const std::vector<TFigure>& figures = TrainingFigureTable();
    // The list pointers are compared, not their text, so the figures of one list must share the
    // same pointer and stand side by side.
    return figures[k].list && (k == 0 || figures[k - 1].list != figures[k].list);
}
// The counterpart of opensList: with figures a, z0, z1, b and a list over z0 and z1, the list
// opens at 1 and closes at 2. A list of one figure opens and closes at the same index.
bool closesList(size_t k) {
    const std::vector<TFigure>& figures = TrainingFigureTable();
    return figures[k].list && (k + 1 == figures.size() || figures[k + 1].list != figures[k].list);
}

// Add writes the journal cells in this order, so the two must change together.
const std::vector<std::string> kJournalKeys = {"sport", "title", "notes", "tags", "rating"};

std::vector<std::string> keys(bool journal) {
    std::vector<std::string> k = {"number", "tab"};
    const std::vector<TFigure>& figures = TrainingFigureTable();
    for (size_t i = 0; i < figures.size(); ++i)
        if (!figures[i].list || opensList(i)) k.push_back(figures[i].list ? figures[i].list : figures[i].key);
    if (journal) k.insert(k.end(), kJournalKeys.begin(), kJournalKeys.end());
    return k;
}

// Names each figure, where keys names a list once: number, tab, a, z0, z1, b here against number,
// tab, a, z, b there.
std::vector<std::string> csvHeader(bool journal) {
    std::vector<std::string> h = {"number", "tab"};
    for (const TFigure& figure : TrainingFigureTable()) h.push_back(figure.key);
    if (journal) h.insert(h.end(), kJournalKeys.begin(), kJournalKeys.end());
    return h;
}
}  // namespace

TTrainingTable::TTrainingTable(std::ostream& out, TTableFormat format, const TLocalZone& zone, bool journal)
    : table_(std::make_unique<TTableWriter>(out, format, keys(journal), csvHeader(journal))),
      zone_(zone),
      journal_(journal),
      format_(format) {}

TTrainingTable::~TTrainingTable() = default;

void TTrainingTable::Add(int64_t number, const std::string& tab, const TTrainingFigures& f,
                         const TJournalEntry* entry) {
    TTableWriter& t = *table_;
    t.BeginRow();
    t.Integer(number);
    t.Text(tab);
    const std::vector<TFigure>& figures = TrainingFigureTable();
    for (size_t k = 0; k < figures.size(); ++k) {
        // BeginList and EndList do nothing in CSV, so this loop serves both formats.
        if (opensList(k)) t.BeginList();
        const TFigureCell cell = figures[k].cell(f);
        switch (cell.kind) {
        case TFigureCell::Kind::Integer: t.Integer(cell.integer); break;
        case TFigureCell::Kind::Number: t.Number(cell.number); break;
        // The offset is looked up for this very time, so rows of one table can carry different
        // offsets, as in summer and winter.
        case TFigureCell::Kind::LocalTime: t.Text(IsoLocal(cell.number, zone_.OffsetMinutesAtLocal(cell.number))); break;
        }
        if (closesList(k)) t.EndList();
    }
    if (journal_) {
        // A null entry is replaced by a default one, so the row keeps its full number of columns.
        const TJournalEntry none;
        const TJournalEntry& e = entry ? *entry : none;
        t.Text(e.sport);
        t.Text(e.title);
        t.Text(e.notes);
        // A list in JSON; in CSV one cell, the tags separated by ", " as show prints them.
        if (format_ == TTableFormat::Json) {
            t.BeginList();
            for (const std::string& tag : e.tags) t.Text(tag);
            t.EndList();
        } else {
            // Text called per tag would give each its own CSV column. The separator goes in only
            // once there is text before it: "hill" and "run" give "hill, run".
            std::string tags;
            for (const std::string& tag : e.tags) tags += (tags.empty() ? "" : ", ") + tag;
            t.Text(tags);
        }
        if (e.rating > 0)
            t.Integer(e.rating);
        else
            t.Null();
    }
    t.EndRow();
}

// Needed after the last Add: rows still in the buffer are written here and not on destruction.
void TTrainingTable::Finish() { table_->Finish(); }
