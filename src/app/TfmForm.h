// The main window: one tab per training, the figures of the selected training,
// the chart, and the export commands. Its widgets are its own; tests find them
// by objectName. TfmForm.cpp holds the start-up and the load of a database,
// TfmFormLayout.cpp the construction, TfmFormSelection.cpp the selection and
// its figures, TfmFormExport.cpp the file dialogs and exports,
// TfmFormChart.cpp the chart.
#pragma once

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
#include <memory>
#include <optional>

#include "app/PageOpener.h"
#include "app/PaintBox.h"
#include "app/TrainingChart.h"
#include "base/DateSettings.h"
#include "data/Session.h"
#include "view/TrainingView.h"

class QAction;
class QCheckBox;
class QDockWidget;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPainter;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTemporaryDir;
class TLabeledEdit;
class TMapDock;
class TShownTraining;
class TTabStrip;
class TTrainingTableModel;
struct TExportFormat;
struct TExportInput;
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

// Where a window frame opens on a screen's free area: no larger than the area,
// centred on it.
QRect PlaceOnScreen(const QRect& frame, const QRect& screen);

class TfmForm : public QMainWindow {
    Q_OBJECT

    // The database shown, and what the window shows of its selected training;
    // the tables below are theirs.
    Session session_;
    SelectedTraining shown_;
    TTrainingView shownView_;  // its texts, made as it was selected

public:
    // args: the command-line arguments after the program's name; dates: how
    // every database the window loads reads its dates.
    TfmForm(QStringList args, QString executablePath, const TDateSettings& dates, QWidget* parent = nullptr);
    ~TfmForm() override;

    // --- For the other parts of the window ------------------------------------
    int64_t ShownIndex() const { return shownIndex_; }  // the training shown, -1 for none
    // Shows the training at a 0-based position as a click on its tab does.
    void SelectTraining(int64_t index);
    Session& CurrentSession() { return session_; }
    // The bpm range of each zone beside its time, for the zones of hrMax
    // (0 or less: unknown, the zone numbers alone).
    void ApplyZoneLabels(int32_t hrMax);
    // The menu "Ansicht" of the docks, made at the first call.
    QMenu* ViewMenu();
    // What the docks share: the training shown, with the session and the
    // settings, which the window keeps in step with what it shows.
    TShownTraining& Shown() const { return *shownTraining_; }
    // The maximum heart rate the zones of the window follow; 0: the profile's.
    int32_t HRMaxOverride() const { return session_.HRMaxOverride(); }
    void SetHRMaxOverride(int32_t hrMax);
    // The rows of heart rates by date, each training judged by the one in force on its day.
    void SetHeartRateRows(const std::vector<THeartRateRow>& rows);
    // Asked at start-up when neither an argument nor the folder beside the
    // application names a database file.
    std::function<QString()> LastDatabase;
    // Runs once a load has read the trainings, before one is shown; gives the
    // one to show (out of range: the first).
    std::function<int64_t()> OnTrainingsRead;
    // Called on the reading thread at each step of a private copy of the
    // database, before the step is counted: a test holds the copy there.
    std::function<void()> OnCopyStep;

    // Where the window opens for a user with nothing saved: as tall as most
    // of the screen, the training list whole where the figures can spare it.
    void OpenForScreen();

    // --- Start-up and the desktop's requests -----------------------------------
    void FormActivate();  // the first activation chooses and loads the database
    void FormDropFiles(const QStringList& fileNames);
    QString SimpleText() const;  // the status bar's text

signals:
    // After a selection is shown, also in part when a read failed on the way.
    void trainingShown(int64_t index);
    // After the list of trainings changed: a load, a reload of a replaced file,
    // or a file that is gone (the session is then closed).
    void databaseLoaded();
    void hrMaxChanged(int32_t hrMax);
    // The chart has the records of another selection or track.
    void chartSeriesChanged();

protected:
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

    // The check boxes' handlers, run whenever a box's ticked state changes.
    virtual void CB_GPSClick();
    virtual void CB_ProfilClick();

    void SetSimpleText(const QString& text);
    // "Aktivitäten: 2000", or with the list's filter "Aktivitäten: 12 von 2000";
    // the status bar's count follows the filter from then on.
    QString ActivitiesText();

    // --- State ----------------------------------------------------------------
    TDMS& DMS = session_.dm;                 // the data module: reads the database shown
    TMemDataSet& MDS1 = session_.trainings;  // trainings
    TMemDataSet& MDS2 = shown_.samples;      // heart-rate samples of the selected training
    TMemDataSet& MDS3 = shown_.track;        // its GPS points, or the profile track
    QImage PD_IMG;                           // the pulse picture; null until the first rendering
    QImage PG_IMG;                           // the altitude picture
    TGpsTrackpoint TrackSummary;
    bool FirstActivation = false;
    QString DBFileName;
    TPageOpener PageOpener1;

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- Construction (TfmFormLayout.cpp) --------------------------------------
    void buildComponents();
    void buildMenu();
    QFrame* buildCommandPanel();
    QFrame* buildFiguresPanel();
    void buildStatusBar();
    void placeStatus();
    void layOutNow();  // places every widget before the window is first shown
    void keepFiguresWhole();
    void fitToScreen();

    // --- The docks and their models (TfmFormDocks.cpp) -------------------------
    void buildDocks();
    QDockWidget* addTrainingList();
    void queueFitDocks();
    void fitDocks();
    bool fitQueued_ = false;
    void keepChartHeight();
    void widenList();
    bool widenList_ = false;  // OpenForScreen asked for the whole list
    QLabel* listHint_ = nullptr;  // says where the list is when the screen had no room for it
    void buildChartDocks();  // TfmFormAnalysis.cpp: range figures, laps, the chart's switches

    // --- Start-up and loading ---------------------------------------------------
    void FormCreate();
    void Anzeige();
    void failedLoad(const QString& why);  // clears what was shown and says why
    void MN_FILEClick();
    void MN_ABOUTClick();
    void MN_PROGClick() {}
    static QString AboutText();
    void flushOpenRequests();
    void runGuarded(const std::function<void()>& action);
    // Runs read on a thread of its own and waits for it. A read that takes
    // long, or a private copy of the database taken meanwhile, keeps the
    // window's events going, with the busy bar and busyText in the status bar
    // (the copy with its progress and a way to cancel it); input to the
    // window waits. Throws what read threw, ECopyCancelled when the user
    // cancelled.
    void readOffThread(const std::function<void()>& read, const QString& busyText = {});
    std::string dbPath() const;
    void GetConfig();
    void SetHeadline(const QString& text);  // as plain text on one line
    void elideHeadline();
    void GetEvents();

    // --- Selection and figures (TfmFormSelection.cpp) -----------------------------
    void TabControl1Change();
    void MDS1AfterScroll();  // after a selection: the summary, then the two rows below
    void ShowHeartRate();
    void ShowTrack();
    void ShowProfileTrack();
    void Button1Click();
    void clearTabs();
    void fillTabs(int64_t current);
    bool showTraining(int64_t index, bool select);
    TFileChange refreshShown(int64_t& index);
    void selectShown(int64_t index);
    void takeSelection(SelectedTraining& next, bool complete);
    void showSummary();
    void clearShown();
    void clearDatabase();

    // What "Strecke" (distance, in m) or "Calories" holds for the TCX lap;
    // none when its text is no amount, said by AmountProblem.
    std::optional<int32_t> AmountOf(bool distance) const;
    QString AmountProblem(bool distance) const;
    static QString AmountHint(bool distance);

    // --- File dialogs and export (TfmFormExport.cpp) ----------------------------
    TFileDialogSetup OpenDialog1;
    TFileDialogSetup SaveDialog1;
    bool LoadDBFile();  // false when cancelled
    void InitSaveDialog(const QString& defaultExt, const QString& filter);
    bool exportInput(const std::function<void(const TExportInput&, const QString& reloaded)>& use);
    bool SaveExport(bool (*offers)(const TExportFormat&));  // false when cancelled
    void BTN_TCXClick();
    void BTN_GPXClick();
    void BTN_OSMClick();
    void saveMapPage();

    // --- Chart (TfmFormChart.cpp) ----------------------------------------------
    void PB_PulsPaint(QPainter& painter);
    void DrawPulsImage(int32_t hrMax, int32_t pulsCount);
    void DrawAltiImage(int32_t count, double altitudeMax);
    void takeChartSeries();  // the chart's series of the records loaded now
    QString chartKey() const;
    int64_t pulsFull_ = 0, trackFull_ = 0;  // the columns the pictures place their records in

    // --- Widgets; their objectNames are the names the window was designed with --
    QMenuBar* menuBar_ = nullptr;     // MM_MAIN
    QMenu* helpMenu_ = nullptr;       // MN_PROG: the application menu on macOS, "Hilfe" elsewhere
    QAction* aboutAction_ = nullptr;  // MN_ABOUT
    QMenu* fileMenu_ = nullptr;       // MM_FILE
    QAction* openAction_ = nullptr;   // MN_FILE
    QAction* quitAction_ = nullptr;   // MN_QUIT

    QFrame* commandPanel_ = nullptr;        // Panel1: the headline and the commands
    QLabel* headline_ = nullptr;            // Label1
    QPushButton* tcxButton_ = nullptr;      // BTN_TCX
    QPushButton* gpxButton_ = nullptr;      // BTN_GPX
    QPushButton* mapButton_ = nullptr;      // BTN_OSM
    QPushButton* profileButton_ = nullptr;  // Button1
    QCheckBox* withGpsBox_ = nullptr;       // CB_GPS
    QCheckBox* overlayBox_ = nullptr;       // CB_Profil

    QFrame* figuresPanel_ = nullptr;            // Panel3: the tabs and the figures
    QFrame* tabFrame_ = nullptr;                // Panel4
    TTabStrip* tabs_ = nullptr;                 // TabControl1
    TLabeledEdit* startEdit_ = nullptr;         // LabeledEdit1
    TLabeledEdit* endEdit_ = nullptr;           // LabeledEdit2
    TLabeledEdit* durationEdit_ = nullptr;      // LabeledEdit3
    TLabeledEdit* intensityEdit_ = nullptr;     // LabeledEdit4
    TLabeledEdit* effectEdit_ = nullptr;        // LabeledEdit5
    TLabeledEdit* caloriesEdit_ = nullptr;      // LabeledEdit6
    QLabel* journalLine_ = nullptr;             // JournalLine: title and sport from the journal, with a link to edit them
    TLabeledEdit* loadEdit_ = nullptr;          // LabeledEdit19: the load of the zones in force
    QFrame* pulsRule_ = nullptr;                // Bevel1: above the heart-rate row
    TLabeledEdit* pulsMinEdit_ = nullptr;       // LabeledEdit7
    TLabeledEdit* pulsMaxEdit_ = nullptr;       // LabeledEdit8
    TLabeledEdit* pulsAvgEdit_ = nullptr;       // LabeledEdit9
    QLabel* zoneHeading_ = nullptr;             // "Zeit in Zonen"
    std::array<QLabel*, 6> zoneRangeLabels_{};  // ZoneRange0..5: the bpm range of each zone
    std::array<QLabel*, 6> zoneTimeFields_{};   // ZoneTime0..5: time in zones 0 to 5, in the zone colours
    QFrame* trackRule_ = nullptr;               // Bevel2: above the speed and altitude rows
    TLabeledEdit* speedMinEdit_ = nullptr;      // LabeledEdit10
    TLabeledEdit* speedMaxEdit_ = nullptr;      // LabeledEdit11
    TLabeledEdit* speedAvgEdit_ = nullptr;      // LabeledEdit12
    TLabeledEdit* distanceEdit_ = nullptr;      // LabeledEdit13
    TLabeledEdit* altMinEdit_ = nullptr;        // LabeledEdit14
    TLabeledEdit* altMaxEdit_ = nullptr;        // LabeledEdit15
    TLabeledEdit* altDiffEdit_ = nullptr;       // LabeledEdit16: the difference, or the profile's point count
    TLabeledEdit* ascentEdit_ = nullptr;        // LabeledEdit17
    TLabeledEdit* descentEdit_ = nullptr;       // LabeledEdit18

    TTrainingChart* chart_ = nullptr;  // PB_Puls
    TChartAxis* chartAxis_ = nullptr;  // under the chart
    QStatusBar* statusBar_ = nullptr;  // StatusBar1
    QLabel* statusText_ = nullptr;     // SimpleText
    QProgressBar* busy_ = nullptr;     // LoadBusy: a read under way

    void refreshActivities();
    QString activities_;  // the count as the status bar shows it
    QString headlineText_;  // the whole headline, of which the label may show the start
    QStringList args_;
    QString executablePath_;
    QStringList openRequests_;  // file-open events not handled yet
    bool openFlushQueued_ = false;
    bool shownOnce_ = false;
    int64_t shownIndex_ = -1;  // the training shown, -1 for none
    bool reading_ = false;     // readOffThread is waiting for a read
    int64_t reopenAt_ = -1;    // the training to show again after a cancelled load
    TShownTraining* shownTraining_ = nullptr;
    TMapDock* mapDock_ = nullptr;               // "Karte"
    std::unique_ptr<QTemporaryDir> mapPages_;   // the pages "Anzeige OS Map" handed to the browser
    TTrainingTableModel* trainings_ = nullptr;  // every training, for the docks that list them
};
