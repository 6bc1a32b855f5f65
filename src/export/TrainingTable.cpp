#include "export/TrainingTable.h"

#include <string>
#include <vector>

#include "figures/FigureTable.h"

namespace {
// A figure of a list is one JSON key for the whole list but a CSV column of its own.
bool opensList(size_t k) {
    const std::vector<TFigure>& figures = TrainingFigureTable();
    return figures[k].list && (k == 0 || figures[k - 1].list != figures[k].list);
}
bool closesList(size_t k) {
    const std::vector<TFigure>& figures = TrainingFigureTable();
    return figures[k].list && (k + 1 == figures.size() || figures[k + 1].list != figures[k].list);
}

std::vector<std::string> keys() {
    std::vector<std::string> k = {"number", "tab"};
    const std::vector<TFigure>& figures = TrainingFigureTable();
    for (size_t i = 0; i < figures.size(); ++i)
        if (!figures[i].list || opensList(i)) k.push_back(figures[i].list ? figures[i].list : figures[i].key);
    return k;
}

std::vector<std::string> csvHeader() {
    std::vector<std::string> h = {"number", "tab"};
    for (const TFigure& figure : TrainingFigureTable()) h.push_back(figure.key);
    return h;
}
}  // namespace

TTrainingTable::TTrainingTable(std::ostream& out, TTableFormat format, const TLocalZone& zone)
    : table_(std::make_unique<TTableWriter>(out, format, keys(), csvHeader())), zone_(zone) {}

TTrainingTable::~TTrainingTable() = default;

void TTrainingTable::Add(int64_t number, const std::string& tab, const TTrainingFigures& f) {
    TTableWriter& t = *table_;
    t.BeginRow();
    t.Integer(number);
    t.Text(tab);
    const std::vector<TFigure>& figures = TrainingFigureTable();
    for (size_t k = 0; k < figures.size(); ++k) {
        if (opensList(k)) t.BeginList();
        const TFigureCell cell = figures[k].cell(f);
        switch (cell.kind) {
        case TFigureCell::Kind::Integer: t.Integer(cell.integer); break;
        case TFigureCell::Kind::Number: t.Number(cell.number); break;
        case TFigureCell::Kind::LocalTime: t.Text(IsoLocal(cell.number, zone_.OffsetMinutesAtLocal(cell.number))); break;
        }
        if (closesList(k)) t.EndList();
    }
    t.EndRow();
}

void TTrainingTable::Finish() { table_->Finish(); }
