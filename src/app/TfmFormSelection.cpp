// Selecting a training and showing its figures: the tabs, the summary, the
// heart-rate, speed and altitude rows, the time in zones, and "Profil".
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <optional>
#include <utility>
#include <vector>

#include "app/LabeledEdit.h"
#include "app/ProfileDialog.h"
#include "app/TabStrip.h"
#include "app/TfmForm.h"
#include "app/TfmFormCommon.h"
#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "base/Errors.h"
#include "data/SampleZoneTimes.h"
#include "data/Selection.h"
#include "data/cl_fbData.h"
#include "view/TrainingView.h"

using namespace form;

void TfmForm::clearTabs() {
    // Removing tabs is no selection by the user.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
}

void TfmForm::fillTabs(int64_t current) {
    clearTabs();
    const QSignalBlocker block(tabs_);  // adding tabs selects nothing
    for (const std::string& text : session_.tabTexts) tabs_->addTab(qs(text));
    if (current < tabs_->count()) tabs_->setCurrentIndex(static_cast<int>(current));
    emit databaseLoaded();
}

void TfmForm::SelectTraining(int64_t index) {
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(static_cast<int>(index));
}

void TfmForm::TabControl1Change() { showTraining(tabs_->currentIndex(), true); }

// Every read happens before the window changes, so that what it shows is one
// state of one file: the file as it is now is compared with the one loaded, a
// replaced one is shown anew, a vanished one cleared. Without select only a
// changed file is read, and the training shown stays shown. False when the
// file is gone.
bool TfmForm::showTraining(int64_t index, bool select) {
    try {
        TBusyCursor busy;
        const TFileChange change = refreshShown(index);
        if (change != TFileChange::Vanished) {
            if (select || change == TFileChange::Reloaded) selectShown(index);
            return true;
        }
    } catch (const EDatabaseChanged&) {
        // Met a writer, whether comparing the file or reading the training:
        // nothing read is shown, so the training shown before keeps its tab.
        if (session_.IsOpen() && shownIndex_ >= 0) {
            SelectTrainingAt(MDS1, shownIndex_);
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(static_cast<int>(shownIndex_));
        }
        throw;
    }
    // Outside the busy cursor: the box waits for the user.
    const QString text = QStringLiteral("Die Datenbank ist nicht mehr da: ") + DBFileName;
    SetSimpleText(text);
    ShowMessage(text, true);
    return false;
}

TFileChange TfmForm::refreshShown(int64_t& index) {
    TFileChange change = TFileChange::None;
    try {
        readOffThread([this, &change, &index] { change = session_.Refresh(index); });
    } catch (const std::exception& e) {
        // A file that cannot be read any more closes the session: nothing of it stays.
        if (!session_.IsOpen()) {
            clearDatabase();
            SetSimpleText(QStringLiteral("Fehler: ") + QString::fromStdString(ExceptionText(e)));
        }
        throw;
    }
    switch (change) {
    case TFileChange::None: break;
    case TFileChange::Written: GetConfig(); break;
    case TFileChange::Reloaded:
        clearShown();
        GetConfig();
        fillTabs(index);
        SetSimpleText(QStringLiteral("Die Datenbank wurde geändert und neu geladen: ") + DBFileName +
                      QStringLiteral("   ") + ActivitiesText());
        break;
    case TFileChange::Vanished: clearDatabase(); break;
    }
    // A file written in place may hold other figures for the same trainings.
    if (change == TFileChange::Written) emit databaseLoaded();
    return change;
}

void TfmForm::selectShown(int64_t index) {
    SelectedTraining next;
    try {
        readOffThread([this, index, &next] { session_.Select(index, next); });
    } catch (const EDatabaseChanged&) {
        throw;  // showTraining keeps the training shown before
    } catch (...) {
        // Another failure shows what was read before it, as the readers fill in turn.
        shownIndex_ = index;
        const bool samples = next.puls != nullptr;
        takeSelection(next, false);
        showSummary();
        if (samples) ShowHeartRate();
        emit trainingShown(index);
        throw;
    }
    shownIndex_ = index;
    takeSelection(next, true);
    MDS1AfterScroll();
    emit trainingShown(index);
}

// Right after the selection, while the trainings table rests on its record.
void TfmForm::takeSelection(SelectedTraining& next, bool complete) {
    const TTrainingView view = ViewOf(session_, next);
    shownView_.summary = view.summary;
    if (!next.puls) return;
    shown_.samples.Swap(next.samples);
    shown_.puls = std::move(next.puls);
    shown_.hrMax = next.hrMax;
    shown_.limits = next.limits;
    shown_.gender = next.gender;
    shownView_.puls = view.puls;
    if (!complete) return;
    shown_.track.Swap(next.track);
    shown_.trackRecord = next.trackRecord;
    shownView_.track = view.track;
}

// Figures, chart and tables as before any load; tabs and headline stay.
void TfmForm::clearShown() {
    SelectedTraining none;
    shown_.samples.Swap(none.samples);
    shown_.track.Swap(none.track);
    shown_.puls.reset();
    shown_.trackRecord = {};
    shownView_ = {};
    shownIndex_ = -1;
    TrackSummary = {};
    for (TLabeledEdit* e : {startEdit_, endEdit_, durationEdit_, intensityEdit_, effectEdit_, loadEdit_, caloriesEdit_,
                            pulsMinEdit_, pulsMaxEdit_, pulsAvgEdit_, speedMinEdit_, speedMaxEdit_, speedAvgEdit_,
                            distanceEdit_, altMinEdit_, altMaxEdit_, altDiffEdit_, ascentEdit_, descentEdit_})
        e->clear();
    altDiffEdit_->SetLabelText(QStringLiteral("Differenz"));
    for (QLabel* f : zoneTimeFields_) {
        f->clear();
        f->setToolTip(QString());
    }
    ApplyZoneLabels(0);
    PD_IMG = QImage();
    PG_IMG = QImage();
    chart_->SetSeries(nullptr, 0, 0);
    emit chartSeriesChanged();
    gpxButton_->setEnabled(false);
    mapButton_->setEnabled(false);
    withGpsBox_->setChecked(false);
    withGpsBox_->setEnabled(true);
    overlayBox_->setChecked(false);
    chart_->update();
}

void TfmForm::clearDatabase() {
    clearShown();
    clearTabs();
    SetHeadline(QStringLiteral("Alter, Gewicht"));
    tcxButton_->setEnabled(false);
    profileButton_->setEnabled(false);
    emit databaseLoaded();
}

void TfmForm::MDS1AfterScroll() {
    showSummary();
    ShowHeartRate();
    ShowTrack();
}

void TfmForm::showSummary() {
    const TSummaryTexts& s = shownView_.summary;
    startEdit_->setText(qs(s.start));
    endEdit_->setText(qs(s.end));
    durationEdit_->setText(qs(s.duration));
    caloriesEdit_->setText(qs(s.calories));
    intensityEdit_->setText(qs(s.intensity));
    distanceEdit_->setText(qs(s.distance));
    effectEdit_->setText(qs(s.effect));
}

void TfmForm::ShowHeartRate() {
    TBusyCursor busy;
    TfbData& reader = *shown_.puls;
    MDS2.First();
    DrawPulsImage(shown_.hrMax, reader.PulsCount);
    const TPulsTexts& t = shownView_.puls;
    pulsMinEdit_->setText(qs(t.min));
    pulsMaxEdit_->setText(qs(t.max));
    pulsAvgEdit_->setText(qs(t.avg));
    // The zone times and the load of the limits in force, as every face counts them.
    TTrainingFigures counted;
    CountZones(counted, shown_);
    loadEdit_->setText(qs(FigureText("load", counted)));
    // A zone's share is of the time in all zones, pauses left out as the times leave them out.
    int64_t total = 0;
    for (const int64_t seconds : counted.zoneSeconds) total += seconds;
    for (int z = 0; z < 6; ++z) {
        QLabel* field = zoneTimeFields_[static_cast<size_t>(z)];
        const int64_t seconds = counted.zoneSeconds[static_cast<size_t>(z)];
        field->setText(qs(DurationText(seconds)));
        // Whole percent, halves up.
        field->setToolTip(total > 0 ? QStringLiteral("%1 % des Trainings").arg((200 * seconds + total) / (2 * total))
                                    : QString());
    }
    ApplyZoneLabels(shown_.hrMax);
    chart_->update();
}

void TfmForm::ApplyZoneLabels(int32_t hrMax) {
    for (int z = 0; z < 6; ++z) {
        QString text = QStringLiteral("Z%1").arg(z);
        const TbMinMax r = PulsZoneRange(hrMax, z);
        // The upper bound belongs to the zone above; the top zone has none.
        if (hrMax > 0 && z == 5)
            text += QStringLiteral(" ab %1").arg(r.Min);
        else if (hrMax > 0 && r.Max > r.Min)
            text += QStringLiteral(" %1–%2").arg(r.Min).arg(r.Max - 1);
        zoneRangeLabels_[static_cast<size_t>(z)]->setText(text);
    }
}

void TfmForm::ShowTrack() {
    TBusyCursor busy;
    const TTrackView& v = shownView_.track;
    TrackSummary = v.summary;
    speedMinEdit_->setText(qs(v.speedMin));
    speedMaxEdit_->setText(qs(v.speedMax));
    speedAvgEdit_->setText(qs(v.speedAvg));
    altMinEdit_->setText(qs(v.altMin));
    altMaxEdit_->setText(qs(v.altMax));
    altDiffEdit_->setText(qs(v.altDiff));
    altDiffEdit_->SetLabelText(QStringLiteral("Differenz"));
    ascentEdit_->setText(qs(v.ascent));
    descentEdit_->setText(qs(v.descent));
    MDS3.First();
    DrawAltiImage(shown_.trackRecord.Count, shown_.trackRecord.Altitude.Max);
    gpxButton_->setEnabled(v.gpxEnabled);
    mapButton_->setEnabled(gpxButton_->isEnabled());
    withGpsBox_->setChecked(v.gpsTicked);  // ticking runs CB_GPSClick, which ticks CB_Profil
    withGpsBox_->setEnabled(gpxButton_->isEnabled());
    overlayBox_->setChecked(withGpsBox_->isChecked());
    MDS3.First();
    chart_->update();
}

void TfmForm::ShowProfileTrack() {
    TBusyCursor busy;
    if (!MDS1.Active() || MDS1.RecordCount() == 0) return;
    std::vector<std::string> levels;
    {
        TfoEllSet dialog(this);
        dialog.ShowError = [this](const QString& message) { ShowMessage(message, true); };
        // The user works in the dialog: no busy cursor over it.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Cancelled: the track stays as it was.
        if (!ExecuteProfileDialog(dialog)) return;
        levels = dialog.Levels();
    }
    TGpsTrack::InitDataSet(MDS3);
    const std::optional<TGpsTrackpoint> track = ProfileTrack(MDS1, MDS2, std::move(levels), MDS3);
    if (!track) return;
    TrackSummary = *track;
    const TProfileTexts t = ProfileTexts(*track);
    speedMinEdit_->clear();
    speedMaxEdit_->clear();
    speedAvgEdit_->clear();
    altMinEdit_->clear();
    altMaxEdit_->setText(qs(t.altMax));
    altDiffEdit_->setText(qs(t.count));
    altDiffEdit_->SetLabelText(QStringLiteral("Anzahl"));
    ascentEdit_->clear();
    descentEdit_->clear();
    MDS3.First();
    DrawAltiImage(track->Count, track->Altitude.Max);
    gpxButton_->setEnabled(false);
    withGpsBox_->setChecked(true);
    withGpsBox_->setEnabled(true);
    MDS3.First();
    chart_->update();
}

void TfmForm::CB_GPSClick() {
    if (withGpsBox_->isChecked()) overlayBox_->setChecked(true);
    chart_->update();
}

void TfmForm::CB_ProfilClick() { chart_->update(); }

void TfmForm::Button1Click() { ShowProfileTrack(); }

void TfmForm::SetHeartRateRows(const std::vector<THeartRateRow>& rows) {
    if (session_.HeartRateSettings().Rows() == THeartRateSettings(rows).Rows()) return;
    session_.SetHeartRateSettings(THeartRateSettings(rows));
    SetHRMaxOverride(session_.HRMaxOverride());
}

void TfmForm::SetHRMaxOverride(int32_t hrMax) {
    session_.SetHRMaxOverride(hrMax);
    if (shown_.puls) {
        // The samples stay; only their zones are reckoned anew.
        shown_.limits = session_.LimitsOf(static_cast<size_t>(std::max<int64_t>(shownIndex_, 0)));
        shown_.hrMax = shown_.limits.max;
        ShowHeartRate();
    }
    emit hrMaxChanged(session_.HRMaxOverride());
}
