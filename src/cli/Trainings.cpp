#include <functional>

#include "BatchLoad.h"
#include "Cli.h"

namespace {
void moveTo(TMemDataSet& mds1, size_t index) {
    mds1.First();
    for (size_t i = 0; i < index && !mds1.Eof(); ++i) mds1.Next();
}
}  // namespace

void ForEachTraining(LoadedDb& db, const std::function<void(size_t index, SelectedTraining& sel)>& each) {
    std::vector<TTimeWindow> windows;
    for (db.mds1.First(); !db.mds1.Eof(); db.mds1.Next()) windows.push_back(TrainingWindow(db.mds1));
    const size_t total = windows.size();
    if (total == 0) return;
    TBatchLoad batch(std::move(windows));
    const bool onePass = batch.Run([&](size_t k, const TTrainingRows& rows) {
        SelectedTraining sel;
        moveTo(db.mds1, k);
        sel.summary = SummaryTexts(db.mds1);
        sel.puls = std::make_unique<TfbData>();
        sel.puls->SetDatabaseName(db.path);
        rows.LoadPuls(*sel.puls, sel.mds2);
        sel.mds2.First();
        TGpsTrack gps;
        gps.SetDatabaseName(db.path);
        rows.LoadGps(gps, sel.mds3);
        sel.track = gps.TrackPoint;
        sel.view = TrackView(gps.TrackPoint);
        sel.mds3.First();
        each(k, sel);
    });
    if (onePass) return;
    for (size_t k = 0; k < total; ++k) {
        SelectedTraining sel;
        SelectTraining(db, static_cast<int64_t>(k), sel);
        each(k, sel);
    }
}
