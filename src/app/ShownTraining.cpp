#include "app/ShownTraining.h"

TShownTraining::TShownTraining(Session& session, QObject* parent) : QObject(parent), session_(session) {}

void TShownTraining::Show(int64_t index) { emit showRequested(index); }

void TShownTraining::SetFilter(const QString& line) {
    if (line == filter_) return;
    filter_ = line;
    emit filterChanged(filter_);
}

void TShownTraining::SetLoaded(int64_t shown) {
    index_ = shown;
    emit databaseLoaded();
}

void TShownTraining::SetShown(int64_t index) {
    index_ = index;
    emit trainingShown(index);
}

void TShownTraining::SetHRMax(int32_t hrMax) {
    hrMax_ = hrMax;
    emit settingsChanged();
}
