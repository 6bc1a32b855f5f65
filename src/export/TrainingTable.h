// Every training as one row of figures: the numbers behind the texts of
// "corvela show", for a spreadsheet or a script.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "base/LocalZone.h"
#include "data/Journal.h"
#include "export/TableText.h"
#include "figures/TrainingFigures.h"

// The table: a header (CSV) or the array (JSON), then one row per Add, a
// column per row of the table of figures. The figures' local times stand
// as zone has them against UTC.
class TTrainingTable {
public:
    // journal: with the columns sport, title, notes, tags and rating at the end.
    TTrainingTable(std::ostream& out, TTableFormat format, const TLocalZone& zone, bool journal = false);
    ~TTrainingTable();
    // number: 1-based, as "corvela list" counts; tab: the tab text; entry:
    // the training's journal entry, null for none.
    void Add(int64_t number, const std::string& tab, const TTrainingFigures& f, const TJournalEntry* entry = nullptr);
    void Finish();

private:
    std::unique_ptr<TTableWriter> table_;
    TLocalZone zone_;
    bool journal_;
    TTableFormat format_;
};
