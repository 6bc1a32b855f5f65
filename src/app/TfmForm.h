// The main window: one tab per training, the figures of the selected training,
// the chart, and the export commands.
#pragma once

#include "TabStrip.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "PageOpener.h"
#include "Session.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
class QStatusBar;
class TLabeledEdit;
struct TExportFormat;
class TfoEllSet;

// What LoadDBFile and InitSaveDialog prepare; the file dialog is built from it
// each time it is shown.
struct TFileDialogSetup {
    QString FileName;    // the proposed name; after a confirmed dialog the chosen full path
    QString DefaultExt;  // added by the dialog to a chosen name without extension
    QString Filter;      // "Text (*.ext);;Alle Dateien (*.*)"
    bool OverwritePrompt = false;
    QString Directory;       // where the last use ended, kept between uses as the platform does
    QString SelectedFilter;  // the filter in use: the first before the dialog, the chosen one after
};

// "Text (*.ext)|*.ext|Alle Dateien (*.*)|*.*" in the file dialog's own syntax.
QString QtFileFilter(const QString& pairs);

// The folder the program looks in for "pulsedb.sqlite" when no argument names a
// database: beside the application bundle on macOS, beside the executable elsewhere.
QString DefaultDatabasePath(const QString& executablePath);

// A widget that hands its painting to the window.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Where a window of frame size may stand on a screen's free area: where it
// was when it fits whole, else centred, its top left kept visible.
QPoint PlaceOnScreen(const QRect& frame, const QRect& screen);

class TfmForm : public QMainWindow {
    Q_OBJECT

    // The database shown, and what the window shows of its selected training;
    // the tables below are theirs.
    Session session_;
    SelectedTraining shown_;

public:
    // args: the command-line arguments after the program's name.
    TfmForm(QStringList args, QString executablePath, QWidget* parent = nullptr);
    ~TfmForm() override;

    // --- Components ---------------------------------------------------------
    QMenuBar* MM_MAIN;
    QMenu* MN_PROG;  // the application menu on macOS, "Hilfe" elsewhere
    QAction* MN_ABOUT;
    QMenu* MM_FILE;
    QAction* MN_FILE;

    QFrame* Panel1;
    QLabel* Label1;
    QPushButton* BTN_TCX;
    QPushButton* BTN_GPX;
    QPushButton* BTN_OSM;
    QPushButton* Button1;
    QCheckBox* CB_GPS;
    QCheckBox* CB_Profil;

    QFrame* Panel3;
    QFrame* Panel4;
    TTabStrip* TabControl1;
    TLabeledEdit* LabeledEdit1;
    TLabeledEdit* LabeledEdit2;
    TLabeledEdit* LabeledEdit3;
    TLabeledEdit* LabeledEdit4;
    TLabeledEdit* LabeledEdit5;
    TLabeledEdit* LabeledEdit6;
    QFrame* Bevel1;
    TLabeledEdit* LabeledEdit7;
    TLabeledEdit* LabeledEdit8;
    TLabeledEdit* LabeledEdit9;
    std::array<QLabel*, 6> ZoneTimeFields{};  // time in zones 0 to 5, in the zone colours
    QFrame* Bevel2;
    TLabeledEdit* LabeledEdit10;
    TLabeledEdit* LabeledEdit11;
    TLabeledEdit* LabeledEdit12;
    TLabeledEdit* LabeledEdit13;
    TLabeledEdit* LabeledEdit14;
    TLabeledEdit* LabeledEdit15;
    TLabeledEdit* LabeledEdit16;
    TLabeledEdit* LabeledEdit17;
    TLabeledEdit* LabeledEdit18;

    TPaintBox* PB_Puls;
    QImage PD_IMG;  // the pulse picture; null until the first rendering
    QImage PG_IMG;  // the altitude picture
    QStatusBar* StatusBar1;

    TFileDialogSetup OpenDialog1;
    TFileDialogSetup SaveDialog1;

    TDMS& DMS = session_.dm;            // the data module: reads the database shown
    TMemDataSet& MDS1 = session_.mds1;  // trainings
    TMemDataSet& MDS2 = shown_.mds2;    // heart-rate samples of the selected training
    TMemDataSet& MDS3 = shown_.mds3;    // its GPS points, or the profile track

    // --- State --------------------------------------------------------------
    bool FirstActivation = false;
    QString DBFileName;
    TGpsTrackpoint TrackSummary;

    QString SimpleText() const;
    void SetSimpleText(const QString& text);

    // --- Start-up and loading -----------------------------------------------
    void FormCreate();
    void FormActivate();
    void FormDropFiles(const QStringList& fileNames);
    bool LoadDBFile();  // false when cancelled
    void Anzeige();
    void MN_FILEClick();
    void MN_ABOUTClick();
    void MN_PROGClick() {}
    static QString AboutText();

    // --- Selection and figures ----------------------------------------------
    void GetConfig();
    void SetHeadline(const QString& text);  // Label1, as plain text on one line
    void GetEvents();
    void TabControl1Change();
    void MDS1AfterScroll();  // after a selection: the summary, then the two rows below
    void GetPulsData();
    void GetGPSTrack();
    void GetETRTrack();
    virtual void CB_GPSClick();
    virtual void CB_ProfilClick();
    void Button1Click();

    // --- Export -------------------------------------------------------------
    void InitSaveDialog(const QString& defaultExt, const QString& filter);
    bool SaveExport(bool (*offers)(const TExportFormat&));  // false when cancelled
    void BTN_TCXClick();
    void BTN_GPXClick();
    void BTN_OSMClick();

    // --- Chart --------------------------------------------------------------
    void PB_PulsPaint(QPainter& painter);
    void DrawPulsImage(TfbData& zones, int32_t pulsCount);
    void DrawAltiImage(int32_t count, double altitudeMax);

    // --- What the desktop does; tests answer these instead of a person -------
    // Shows the file dialog; true with setup.FileName set to the chosen path.
    virtual bool ExecuteOpenDialog(TFileDialogSetup& setup);
    virtual bool ExecuteSaveDialog(TFileDialogSetup& setup);
    // Runs the profile dialog modally; true when its levels are to be applied.
    virtual bool ExecuteProfileDialog(TfoEllSet& dialog);
    // A message box with an OK button; error tells a failure from a notice.
    virtual void ShowMessage(const QString& text, bool error);
    // Hands the map page to the browser: why that could not be started, or an
    // empty text. A browser that gives up soon after is reported by a message.
    virtual QString OpenPage(const QString& fileName);
    TPageOpener PageOpener1;

    // --- For the docks and the remembered state --------------------------------
    int64_t ShownIndex() const { return shownIndex_; }  // -1 for none
    void SelectTraining(int64_t index);                 // as a click on its tab
    Session& CurrentSession() { return session_; }
    // The maximum heart rate the zones of the window follow; 0: the profile's.
    int32_t HRMaxOverride() const { return hrMaxOverride_; }
    void SetHRMaxOverride(int32_t hrMax);
    void RelabelZoneFields(int32_t hrMax);
    // Asked at start-up when neither an argument nor the folder beside the
    // application names a database file.
    std::function<QString()> LastDatabase;
    // Runs once a load has read the trainings, before one is shown; gives the
    // one to show (out of range: the first).
    std::function<int64_t()> OnTrainingsRead;

signals:
    void trainingShown(int64_t index);
    // A load or a reload has ended: the session holds the trainings read, or
    // is closed when the file failed or is gone.
    void databaseLoaded();
    void hrMaxChanged(int32_t hrMax);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildComponents();
    void clearTabs();
    void fillTabs(int64_t current);
    bool showTraining(int64_t index, bool select);
    TFileChange refreshShown(int64_t& index);
    void selectShown(int64_t index);
    void takeSelection(SelectedTraining& next, bool complete);
    void showSummary();
    void clearShown();
    void clearDatabase();
    void runGuarded(const std::function<void()>& action);
    void flushOpenRequests();
    std::string dbPath() const;

    QStringList args_;
    QString executablePath_;
    QLabel* simpleText_ = nullptr;
    QStringList openRequests_;  // file-open events not handled yet
    bool openFlushQueued_ = false;
    bool shownOnce_ = false;
    int64_t shownIndex_ = -1;  // the training shown, -1 for none
    int32_t hrMaxOverride_ = 0;
    int32_t profileHRMax_ = 0;  // the profile's, of the training shown
};
