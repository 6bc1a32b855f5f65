// The window with its desktop seams answered by the test, and the small
// companion databases the window tests load.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "FixtureDb.h"
#include "app/LabeledEdit.h"
#include "app/TabStrip.h"
#include "app/TfmForm.h"
#include "base/DateSettings.h"

// How the window tests read dates: local time two hours ahead of UTC, and the
// profile's age reckoned from 2016.
inline constexpr TDateSettings kGuiDates{120, 2016};

class Probe : public TfmForm {
public:
    explicit Probe(QStringList args = {}, QString executablePath = QStringLiteral("/nonexistent/CorvelaReader"))
        : Probe(kGuiDates, std::move(args), std::move(executablePath)) {}
    explicit Probe(const TDateSettings& dates, QStringList args = {},
                   QString executablePath = QStringLiteral("/nonexistent/CorvelaReader"))
        : TfmForm(std::move(args), std::move(executablePath), dates) {}

    // The window's widgets, by the objectNames it was designed with.
    template <class T = QWidget>
    T* find(const QString& name) const {
        T* widget = findChild<T*>(name);
        if (!widget) qFatal("The window has no %s", qPrintable(name));
        return widget;
    }
    TTabStrip* tabs() const { return find<TTabStrip>(QStringLiteral("TabControl1")); }
    TLabeledEdit* edit(int number) const { return find<TLabeledEdit>(QStringLiteral("LabeledEdit%1").arg(number)); }
    QPushButton* button(const char* name) const { return find<QPushButton>(QString::fromLatin1(name)); }
    QCheckBox* box(const char* name) const { return find<QCheckBox>(QString::fromLatin1(name)); }
    TPaintBox* chart() const { return find<TPaintBox>(QStringLiteral("PB_Puls")); }
    QLabel* headline() const { return find<QLabel>(QStringLiteral("Label1")); }
    QLabel* zoneTime(int zone) const { return find<QLabel>(QStringLiteral("ZoneTime%1").arg(zone)); }
    QLabel* zoneRange(int zone) const { return find<QLabel>(QStringLiteral("ZoneRange%1").arg(zone)); }

    // What the window holds besides its widgets.
    using TfmForm::DBFileName;
    using TfmForm::DMS;
    using TfmForm::FirstActivation;
    using TfmForm::MDS1;
    using TfmForm::MDS2;
    using TfmForm::MDS3;
    using TfmForm::PageOpener1;
    using TfmForm::PD_IMG;
    using TfmForm::PG_IMG;
    using TfmForm::SetSimpleText;
    using TfmForm::TrackSummary;

    // The window's own dialog and message box, where a test wants the real ones.
    bool PlatformSaveDialog(TFileDialogSetup& s) { return TfmForm::ExecuteSaveDialog(s); }
    void PlatformMessage(const QString& text, bool error) { TfmForm::ShowMessage(text, error); }

    // Unset answers cancel the dialog.
    std::function<bool(TFileDialogSetup&)> onOpen, onSave;
    std::function<void(TfoEllSet&)> onProfile;
    bool profileApplies = true;  // the profile dialog closed with "OK"
    bool pageOpens = true;

    QList<TFileDialogSetup> openAsked, saveAsked;
    int profileAsked = 0;
    QStringList messages;  // every message box, in order
    QList<bool> messageIsError;
    QStringList pagesOpened;
    int gpsClicks = 0, profilClicks = 0;
    QList<Qt::CursorShape> gpsClickCursors;  // the cursor shown while CB_GPSClick ran

    bool ExecuteOpenDialog(TFileDialogSetup& s) override {
        openAsked << s;
        return onOpen && onOpen(s);
    }
    bool ExecuteSaveDialog(TFileDialogSetup& s) override {
        saveAsked << s;
        return onSave && onSave(s);
    }
    bool ExecuteProfileDialog(TfoEllSet& d) override {
        ++profileAsked;
        if (onProfile) onProfile(d);
        return profileApplies;
    }
    void ShowMessage(const QString& text, bool error) override {
        messages << text;
        messageIsError << error;
    }
    bool realOpener = false;  // the window's own opener, with the command the test sets
    QString OpenPage(const QString& fileName) override {
        pagesOpened << fileName;
        if (realOpener) return TfmForm::OpenPage(fileName);
        return pageOpens ? QString() : QStringLiteral("Kein Browser");
    }
    void CB_GPSClick() override {
        ++gpsClicks;
        const QCursor* c = QApplication::overrideCursor();
        gpsClickCursors << (c ? c->shape() : Qt::ArrowCursor);
        TfmForm::CB_GPSClick();
    }
    void CB_ProfilClick() override {
        ++profilClicks;
        TfmForm::CB_ProfilClick();
    }
    void resetCounts() {
        gpsClicks = profilClicks = 0;
        gpsClickCursors.clear();
        messages.clear();
        messageIsError.clear();
    }
};

// Four trainings (local starts with the offset of kGuiDates):
//   1 "24-5-15 12:15:30"  30 min, 4 samples 100/120/140/131 (one more outside),
//                         4 GPS points moving 0.03 degrees, altitudes 100, 0, 120, 110
//   2 "1-6-15 07:00:00"   10 min, samples 90/95, 2 GPS points within 0.01 degrees
//   3 "7-7-15 18:00:00"   5 min, started at .250 s, nothing recorded
//   4 "2-8-15"            local midnight, 1 min, nothing recorded
// The profile gives the headline "Männlich (46), Größe: 180cm, Gewicht: 75kg".
void MakeTrainingsDb(const std::string& path);

// The profile and no trainings; samples and points that a load without a time
// window reads all of.
void MakeNoTrainingsDb(const std::string& path);

// A file that SQLite refuses.
void MakeNotADatabase(const std::string& path);

QString Q(const std::string& s);

// The window on the database at path, activated (its load done) and shown;
// null when it never came on screen.
std::unique_ptr<Probe> ShownProbe(const std::string& path);

// The texts of the 18 figure edits, from "Start" to "Abstieg", in the window's order.
QStringList FigureTexts(const Probe& w);
// The six zone times, zone 0 first.
QStringList ZoneTexts(const Probe& w);
