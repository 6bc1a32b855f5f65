#include <functional>

#include "Cli.h"

// Through the training index: its first use reads each table once, then every
// training reads only its own rows.
void ForEachTraining(LoadedDb& db, const std::function<void(size_t index, SelectedTraining& sel)>& each) {
    const size_t total = db.tabTexts.size();
    for (size_t k = 0; k < total; ++k) {
        SelectedTraining sel;
        SelectTraining(db, static_cast<int64_t>(k), sel);
        each(k, sel);
    }
}
