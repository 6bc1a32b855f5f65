#include "TfmForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "DM_SQLITE.h"
#include "Errors.h"
#include "FileIdentity.h"
#include "LabeledEdit.h"
#include "OverviewView.h"
#include "Selection.h"
#include "charts/Charts.h"
#include "cl_fbData.h"
#include "cl_lib.h"
#include "export/Formats.h"
#include "fmEllPrg.h"
#include "zones/ZoneTimes.h"

namespace {
const QString kCaption = QStringLiteral("Corvela Datenbank Zaredo");
constexpr int kClientWidth = 1095;
constexpr int kClientHeight = 487;

// Every load shows the busy cursor and lets a pending repaint run first.
class TBusyCursor {
public:
    TBusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// The page is saved all the same: the message says where, for opening it by hand.
QString PageNotShownText(const QString& fileName, const QString& why) {
    return QStringLiteral("Die Seite kann nicht im Browser gezeigt werden:\n%1\n\n%2")
        .arg(qs(ShownName(ss(fileName))), why);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, h);
    b->setEnabled(false);
    return b;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, h);
    return c;
}

TLabeledEdit* makeEdit(QWidget* parent, int number, const QString& caption, int x, int y, int w, bool readOnly = true) {
    auto* e = new TLabeledEdit(caption, QRect(x, y, w, 22), parent);
    e->setObjectName(QStringLiteral("LabeledEdit%1").arg(number));
    e->setReadOnly(readOnly);
    return e;
}

QFrame* makeBevel(QWidget* parent, const char* name, int y) {
    auto* b = new QFrame(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Sunken);
    b->setGeometry(8, y, 1078, 2);
    return b;
}

void runFileDialog(QWidget* parent, TFileDialogSetup& setup, bool& accepted, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(setup.Filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(setup.DefaultExt);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.OverwritePrompt);
    if (!setup.Directory.isEmpty()) dialog.setDirectory(setup.Directory);
    dialog.selectFile(setup.FileName);
    // A filter of one extension supplies the extension a bare name gets.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &setup](const QString& filter) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)\\)$")).match(filter);
        dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : setup.DefaultExt);
    });
    accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!accepted) return;
    setup.FileName = dialog.selectedFiles().first();
    setup.Directory = dialog.directory().absolutePath();
    setup.SelectedFilter = dialog.selectedNameFilter();
}
}  // namespace

QString QtFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (text.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))
                        ? text
                        : text + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString DefaultDatabasePath(const QString& executablePath) {
#ifdef Q_OS_MACOS
    const int cuts = 4;  // .../X.app/Contents/MacOS/X -> the folder that holds X.app
#else
    const int cuts = 1;
#endif
    QString path = executablePath;
    for (int i = 0; i < cuts; ++i) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) path.truncate(slash);
    }
    return path + QStringLiteral("/pulsedb.sqlite");
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (OnPaint) OnPaint(painter);
}

// --- Construction --------------------------------------------------------------

TfmForm::TfmForm(QStringList args, QString executablePath, QWidget* parent)
    : QMainWindow(parent), args_(std::move(args)), executablePath_(std::move(executablePath)) {
    setObjectName(QStringLiteral("fmForm"));
    setWindowTitle(kCaption);
    // Only the desktop's requests to open documents reach FormDropFiles.
    setAcceptDrops(false);
    buildComponents();
    new TOverviewDock(*this);
    qApp->installEventFilter(this);
    FormCreate();
}

TfmForm::~TfmForm() = default;

void TfmForm::buildComponents() {
    // Menu
    MM_MAIN = menuBar();
    MM_MAIN->setObjectName(QStringLiteral("MM_MAIN"));
    MM_FILE = MM_MAIN->addMenu(QStringLiteral("Datei"));
    MM_FILE->setObjectName(QStringLiteral("MM_FILE"));
    MN_FILE = MM_FILE->addAction(QStringLiteral("Öffnen ..."));
    MN_FILE->setObjectName(QStringLiteral("MN_FILE"));
    MN_FILE->setShortcut(QKeySequence::Open);
#ifdef Q_OS_MACOS
    // The system builds the application menu; the about role moves "Über ..." there,
    // and a menu of its own would be left empty beside it.
    MN_PROG = new QMenu(QStringLiteral("CorvelaReader"), this);
    MN_ABOUT = MM_FILE->addAction(QStringLiteral("Über ..."));
#else
    MN_PROG = MM_MAIN->addMenu(QStringLiteral("CorvelaReader"));
    MN_ABOUT = MN_PROG->addAction(QStringLiteral("Über ..."));
#endif
    MN_PROG->setObjectName(QStringLiteral("MN_PROG"));
    MN_ABOUT->setObjectName(QStringLiteral("MN_ABOUT"));
    MN_ABOUT->setMenuRole(QAction::AboutRole);
    connect(MN_FILE, &QAction::triggered, this, [this] { runGuarded([this] { MN_FILEClick(); }); });
    connect(MN_ABOUT, &QAction::triggered, this, [this] { runGuarded([this] { MN_ABOUTClick(); }); });
    connect(MN_PROG, &QMenu::aboutToShow, this, [this] { MN_PROGClick(); });

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);

    // Top panel: headline, export buttons, "Profil", the two check boxes.
    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(64);
    column->addWidget(Panel1);

    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont headline = Label1->font();
    headline.setPixelSize(18);
    Label1->setFont(headline);
    Label1->setGeometry(16, 16, 122, 21);

    BTN_TCX = makeButton(Panel1, "BTN_TCX", QStringLiteral("TCX Export"), 560, 9, 128, 28);
    BTN_GPX = makeButton(Panel1, "BTN_GPX", QStringLiteral("GPX Export"), 696, 9, 128, 28);
    BTN_OSM = makeButton(Panel1, "BTN_OSM", QStringLiteral("Anzeige OS Map"), 848, 9, 128, 28);
    Button1 = makeButton(Panel1, "Button1", QStringLiteral("Profil"), 992, 9, 80, 27);
    CB_GPS = makeCheckBox(Panel1, "CB_GPS", QStringLiteral("mit GPS Daten"), 560, 40, 112, 18);
    CB_Profil = makeCheckBox(Panel1, "CB_Profil", QStringLiteral("Anzeige Überlagern"), 680, 40, 141, 18);
    SetHeadline(QStringLiteral("Alter, Gewicht"));
    connect(BTN_TCX, &QPushButton::clicked, this, [this] { runGuarded([this] { BTN_TCXClick(); }); });
    connect(BTN_GPX, &QPushButton::clicked, this, [this] { runGuarded([this] { BTN_GPXClick(); }); });
    connect(BTN_OSM, &QPushButton::clicked, this, [this] { runGuarded([this] { BTN_OSMClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { runGuarded([this] { Button1Click(); }); });
    // toggled fires for clicks and for changes from code, and only when the state changes.
    connect(CB_GPS, &QCheckBox::toggled, this, [this] { CB_GPSClick(); });
    connect(CB_Profil, &QCheckBox::toggled, this, [this] { CB_ProfilClick(); });

    // Figures panel: the tab strip and four rows of labelled edits.
    Panel3 = new QFrame(client);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::NoFrame);
    Panel3->setFixedHeight(200);
    Panel3->setAutoFillBackground(true);
    QPalette cream = Panel3->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    Panel3->setPalette(cream);
    Panel3->installEventFilter(this);
    column->addWidget(Panel3);

    auto* panel3Column = new QVBoxLayout(Panel3);
    panel3Column->setContentsMargins(0, 0, 0, 0);
    panel3Column->setSpacing(0);
    Panel4 = new QFrame(Panel3);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel4->setLineWidth(1);
    Panel4->setFixedHeight(44);
    panel3Column->addWidget(Panel4);
    panel3Column->addStretch(1);
    auto* panel4Box = new QVBoxLayout(Panel4);
    panel4Box->setContentsMargins(2, 2, 2, 2);  // the border width inside the line
    TabControl1 = new TTabStrip(Panel4);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("Datum ..."));
    panel4Box->addWidget(TabControl1, 0, Qt::AlignTop);
    connect(TabControl1, &TTabStrip::currentChanged, this,
            [this](int) { runGuarded([this] { TabControl1Change(); }); });

    LabeledEdit1 = makeEdit(Panel3, 1, QStringLiteral("Start"), 112, 48, 128);
    LabeledEdit2 = makeEdit(Panel3, 2, QStringLiteral("Ende"), 288, 48, 144);
    LabeledEdit3 = makeEdit(Panel3, 3, QStringLiteral("Dauer"), 480, 48, 104);
    LabeledEdit4 = makeEdit(Panel3, 4, QStringLiteral("Intensität"), 664, 48, 48);
    LabeledEdit5 = makeEdit(Panel3, 5, QStringLiteral("Effekt"), 784, 48, 48);
    LabeledEdit6 = makeEdit(Panel3, 6, QStringLiteral("Calories"), 912, 48, 88, false);
    Bevel1 = makeBevel(Panel3, "Bevel1", 80);
    LabeledEdit7 = makeEdit(Panel3, 7, QStringLiteral("Puls     min"), 112, 91, 104);
    LabeledEdit8 = makeEdit(Panel3, 8, QStringLiteral("max"), 256, 91, 104);
    LabeledEdit9 = makeEdit(Panel3, 9, QStringLiteral("durchschn."), 448, 91, 104);
    for (int z = 0; z < 6; ++z) {
        QLabel* f = new QLabel(Panel3);
        f->setObjectName(QStringLiteral("ZoneTime%1").arg(z));
        f->setGeometry(584 + z * 82, 91, 76, 22);
        f->setAlignment(Qt::AlignCenter);
        f->setToolTip(QStringLiteral("Zone %1").arg(z));
        const QColor c(QRgb(TfbData::GetPulsZoneColor(z)));
        f->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                             .arg(c.name(), qGray(c.rgb()) > 140 ? QStringLiteral("black") : QStringLiteral("white")));
        ZoneTimeFields[static_cast<size_t>(z)] = f;
    }
    Bevel2 = makeBevel(Panel3, "Bevel2", 120);
    LabeledEdit10 = makeEdit(Panel3, 10, QStringLiteral("Geschw.   min"), 112, 131, 104);
    LabeledEdit11 = makeEdit(Panel3, 11, QStringLiteral("max"), 256, 131, 104);
    LabeledEdit12 = makeEdit(Panel3, 12, QStringLiteral("durchschn."), 448, 131, 104);
    LabeledEdit13 = makeEdit(Panel3, 13, QStringLiteral("Strecke"), 680, 131, 104, false);
    LabeledEdit14 = makeEdit(Panel3, 14, QStringLiteral("Höhe    min"), 112, 160, 104);
    LabeledEdit15 = makeEdit(Panel3, 15, QStringLiteral("max"), 256, 160, 104);
    LabeledEdit16 = makeEdit(Panel3, 16, QStringLiteral("Differenz"), 448, 160, 104);
    LabeledEdit17 = makeEdit(Panel3, 17, QStringLiteral("... davon Aufstieg"), 680, 160, 104);
    LabeledEdit18 = makeEdit(Panel3, 18, QStringLiteral("Abstieg"), 856, 160, 104);

    // The chart.
    PB_Puls = new TPaintBox(client);
    PB_Puls->setObjectName(QStringLiteral("PB_Puls"));
    PB_Puls->setFixedHeight(kPaintBoxHeight);
    PB_Puls->OnPaint = [this](QPainter& p) { PB_PulsPaint(p); };
    column->addWidget(PB_Puls);
    column->addStretch(1);

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(15);
    StatusBar1->setContentsMargins(0, 0, 0, 0);
    // A label of its own rather than a message, which menu status tips would clear;
    // placed over the whole bar, as the bar's layout leaves too little of 15 pixels.
    simpleText_ = new QLabel(StatusBar1);
    simpleText_->setObjectName(QStringLiteral("SimpleText"));
    simpleText_->setTextFormat(Qt::PlainText);
    simpleText_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    simpleText_->setContentsMargins(4, 0, 4, 0);
    QFont small = simpleText_->font();
    small.setPixelSize(11);
    simpleText_->setFont(small);
    StatusBar1->installEventFilter(this);

    const int menuHeight = MM_MAIN->isNativeMenuBar() ? 0 : MM_MAIN->sizeHint().height();
    resize(kClientWidth, kClientHeight + menuHeight);
    move(349, 265);
}

QString TfmForm::SimpleText() const { return simpleText_->text(); }
void TfmForm::SetSimpleText(const QString& text) { simpleText_->setText(text); }

std::string TfmForm::dbPath() const { return QFile::encodeName(DBFileName).toStdString(); }

void TfmForm::runGuarded(const std::function<void()>& action) {
    // Qt's event loop must not see exceptions: a failure of a user action ends
    // in a message box and the window stays usable.
    try {
        action();
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()), true);
    } catch (...) {
        ShowMessage(QStringLiteral("Unbekannter Fehler"), true);
    }
}

// --- Start-up and loading --------------------------------------------------------

void TfmForm::FormCreate() {
#ifdef Q_OS_MACOS
    MN_PROG->setTitle(QString(QChar(0xF8FF)));
#else
    MN_PROG->setTitle(QStringLiteral("Hilfe"));
#endif
    FirstActivation = true;
}

QPoint PlaceOnScreen(const QRect& frame, const QRect& screen) {
    if (screen.contains(frame)) return frame.topLeft();
    return {screen.left() + std::max(0, (screen.width() - frame.width()) / 2),
            screen.top() + std::max(0, (screen.height() - frame.height()) / 2)};
}

void TfmForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Some desktops never activate a window (no window manager, offscreen);
    // the start-up load must not wait for that.
    if (!shownOnce_) {
        shownOnce_ = true;
        // The fixed layout's place suits a large screen; on a small one the
        // window would open half outside it.
        if (const QScreen* s = screen()) move(PlaceOnScreen(frameGeometry(), s->availableGeometry()));
        QMetaObject::invokeMethod(
            this, [this] { runGuarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
    }
}

void TfmForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(
            this, [this] { runGuarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TfmForm::FormActivate() {
    if (!FirstActivation) return;
    FirstActivation = false;
    if (!args_.isEmpty()) {
        DBFileName = args_.first();
    } else if (!openRequests_.isEmpty()) {
        // A document the program was launched with counts as its argument.
        DBFileName = openRequests_.first();
        openRequests_.clear();
    } else {
        DBFileName = DefaultDatabasePath(executablePath_);
        if (!QFileInfo(DBFileName).isFile() && LastDatabase) DBFileName = LastDatabase();
    }
    if (!QFileInfo(DBFileName).isFile()) {
        DBFileName.clear();
        LoadDBFile();
    }
    Anzeige();
}

bool TfmForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FileOpen && watched == qApp) {
        // A request for a web address carries no file name.
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        if (file.isEmpty()) return true;
        openRequests_ << file;
        // One event arrives per file; collect the burst and load its first file only.
        if (!openFlushQueued_) {
            openFlushQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { runGuarded([this] { flushOpenRequests(); }); }, Qt::QueuedConnection);
        }
        return true;
    }
    if (watched == StatusBar1 && event->type() == QEvent::Resize) simpleText_->setGeometry(StatusBar1->rect());
    if (watched == Panel3 && event->type() == QEvent::Resize) {
        const int w = Panel3->width() - (kClientWidth - 1078);
        Bevel1->resize(w, Bevel1->height());
        Bevel2->resize(w, Bevel2->height());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmForm::flushOpenRequests() {
    openFlushQueued_ = false;
    if (FirstActivation) return;  // the first activation takes them as its argument
    const QStringList files = openRequests_;
    openRequests_.clear();
    FormDropFiles(files);
}

void TfmForm::FormDropFiles(const QStringList& fileNames) {
    if (fileNames.isEmpty()) return;
    DBFileName = fileNames.first();
    Anzeige();
}

bool TfmForm::LoadDBFile() {
    OpenDialog1.FileName = QStringLiteral("pulsedb.sqlite");
    OpenDialog1.DefaultExt = QStringLiteral("sqlite");
    OpenDialog1.Filter = QtFileFilter(QStringLiteral("Datenbank (*.sqlite)|*.sqlite|Alle Dateien (*.*)|*.*"));
    OpenDialog1.OverwritePrompt = false;
    if (!ExecuteOpenDialog(OpenDialog1)) return false;
    DBFileName = OpenDialog1.FileName;
    return true;
}

void TfmForm::clearTabs() {
    // Removing tabs is no selection by the user.
    const QSignalBlocker block(TabControl1);
    while (TabControl1->count() > 0) TabControl1->removeTab(0);
}

void TfmForm::Anzeige() {
    SetSimpleText(QStringLiteral("File: ") + DBFileName);
    const QFileInfo info(DBFileName);
    if (!info.isFile()) {
        // A FIFO, a device or a folder is named, never opened: a FIFO would block the window.
        if (info.exists()) SetSimpleText(QStringLiteral("Fehler: Keine Datei: ") + DBFileName);
        // A folder on the way that may not be entered hides the file; say so, not nothing.
        if (!info.exists() && IdentityOf(dbPath()).denied)
            SetSimpleText(QStringLiteral("Fehler: ") + QFile::decodeName(EPermissionError(dbPath()).what()));
        return;
    }
    try {
        clearTabs();
        shownIndex_ = -1;
        {
            TBusyCursor busy;
            session_.Open(dbPath());
        }
        // From here on nothing of the file shown before stays.
        clearShown();
        GetConfig();
        GetEvents();
        if (!session_.IsOpen()) return;  // gone again meanwhile, and said so
        SetSimpleText(QStringLiteral("File: ") + DBFileName + QStringLiteral("   Aktivitäten: ") +
                      QString::number(TabControl1->count()));
        BTN_TCX->setEnabled(true);
        Button1->setEnabled(true);
    } catch (const std::exception& e) {
        SetSimpleText(QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        SetSimpleText(QStringLiteral("Fehler: Unbekannter Fehler"));
    }
    emit databaseLoaded();
}

void TfmForm::MN_FILEClick() {
    // Cancelled: the database and the training shown stay as they are.
    if (LoadDBFile()) Anzeige();
}

QString TfmForm::AboutText() {
    return QStringList{
        kCaption,
        QStringLiteral("Version 0.1"),
        QStringLiteral("(c) 2016 Zaredo"),
        QStringLiteral("Kontakt: über die Projektseite von CorvelaReader"),
        QString(),
        QStringLiteral("Corvela ist ein Pulsmesser in Form einer Armbanduhr. Die gleichnamige "
                       "Smartphone-App speichert ihre Daten in einer Datenbankdatei. Diese Datei muss "
                       "auf den Computer kopiert werden. Dieses Programm exportiert sie in das TCX-Format, "
                       "das Standardformat für den Austausch von Pulsdaten.")}
        .join(QLatin1Char('\n'));
}

void TfmForm::MN_ABOUTClick() { ShowMessage(AboutText(), false); }

// --- Selection and figures -----------------------------------------------------

void TfmForm::GetConfig() { SetHeadline(qs(session_.headline)); }

void TfmForm::SetHeadline(const QString& raw) {
    // Database text is shown as text, its control characters escaped as the tool
    // prints them, on one line that ends before the buttons.
    const QString text = qs(OneLineText(ss(raw)));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(false);
    const int room = BTN_TCX->x() - Label1->x() - 8;
    const QString shown = Label1->fontMetrics().elidedText(text, Qt::ElideRight, room);
    Label1->setText(shown);
    Label1->setToolTip(shown == text ? QString() : text);
    Label1->adjustSize();
    if (Label1->width() > room) Label1->resize(room, Label1->height());
}

void TfmForm::GetEvents() {
    int64_t first = OnTrainingsRead ? OnTrainingsRead() : 0;
    if (first < 0 || first >= static_cast<int64_t>(session_.tabTexts.size())) first = 0;
    fillTabs(first);
    showTraining(first, true);
}

void TfmForm::fillTabs(int64_t current) {
    clearTabs();
    const QSignalBlocker block(TabControl1);  // adding tabs selects nothing
    for (const std::string& text : session_.tabTexts) TabControl1->addTab(qs(text));
    if (current < TabControl1->count()) TabControl1->setCurrentIndex(static_cast<int>(current));
}

void TfmForm::TabControl1Change() { showTraining(TabControl1->currentIndex(), true); }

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
            const QSignalBlocker block(TabControl1);
            TabControl1->setCurrentIndex(static_cast<int>(shownIndex_));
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
        change = session_.Refresh(index);
    } catch (const std::exception& e) {
        // A file that cannot be read any more closes the session: nothing of it stays.
        if (!session_.IsOpen()) {
            clearDatabase();
            SetSimpleText(QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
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
                      QStringLiteral("   Aktivitäten: ") + QString::number(TabControl1->count()));
        break;
    case TFileChange::Vanished: clearDatabase(); break;
    }
    // Told once the training asked for is shown.
    if (change != TFileChange::None)
        QMetaObject::invokeMethod(
            this, [this] { emit databaseLoaded(); }, Qt::QueuedConnection);
    return change;
}

void TfmForm::selectShown(int64_t index) {
    SelectedTraining next;
    try {
        session_.Select(index, next);
    } catch (const EDatabaseChanged&) {
        throw;  // showTraining keeps the training shown before
    } catch (...) {
        // Another failure shows what was read before it, as the readers fill in turn.
        shownIndex_ = index;
        const bool samples = next.puls != nullptr;
        takeSelection(next, false);
        showSummary();
        if (samples) GetPulsData();
        emit trainingShown(index);
        throw;
    }
    shownIndex_ = index;
    takeSelection(next, true);
    MDS1AfterScroll();
    emit trainingShown(index);
}

void TfmForm::takeSelection(SelectedTraining& next, bool complete) {
    shown_.summary = next.summary;
    if (!next.puls) return;
    profileHRMax_ = next.puls->HRMax;
    if (hrMaxOverride_ > 0) next.puls->HRMax = hrMaxOverride_;
    shown_.mds2.Swap(next.mds2);
    shown_.puls = std::move(next.puls);
    if (!complete) return;
    shown_.mds3.Swap(next.mds3);
    shown_.track = next.track;
    shown_.view = next.view;
}

// Figures, chart and tables as before any load; tabs and headline stay.
void TfmForm::clearShown() {
    SelectedTraining none;
    shown_.mds2.Swap(none.mds2);
    shown_.mds3.Swap(none.mds3);
    shown_.puls.reset();
    shown_.summary = {};
    shown_.track = {};
    shown_.view = {};
    shownIndex_ = -1;
    TrackSummary = {};
    for (TLabeledEdit* e : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4, LabeledEdit5, LabeledEdit6,
                            LabeledEdit7, LabeledEdit8, LabeledEdit9, LabeledEdit10, LabeledEdit11, LabeledEdit12,
                            LabeledEdit13, LabeledEdit14, LabeledEdit15, LabeledEdit16, LabeledEdit17, LabeledEdit18})
        e->clear();
    LabeledEdit16->SetLabelText(QStringLiteral("Differenz"));
    for (QLabel* f : ZoneTimeFields) f->clear();
    PD_IMG = QImage();
    PG_IMG = QImage();
    BTN_GPX->setEnabled(false);
    BTN_OSM->setEnabled(false);
    CB_GPS->setChecked(false);
    CB_GPS->setEnabled(true);
    CB_Profil->setChecked(false);
    PB_Puls->update();
}

void TfmForm::clearDatabase() {
    clearShown();
    clearTabs();
    SetHeadline(QStringLiteral("Alter, Gewicht"));
    BTN_TCX->setEnabled(false);
    Button1->setEnabled(false);
}

void TfmForm::MDS1AfterScroll() {
    showSummary();
    GetPulsData();
    GetGPSTrack();
}

void TfmForm::showSummary() {
    const TSummaryTexts& s = shown_.summary;
    LabeledEdit1->setText(qs(s.start));
    LabeledEdit2->setText(qs(s.end));
    LabeledEdit3->setText(qs(s.duration));
    LabeledEdit6->setText(qs(s.calories));
    LabeledEdit4->setText(qs(s.intensity));
    LabeledEdit13->setText(qs(s.distance));
    LabeledEdit5->setText(qs(s.effect));
}

void TfmForm::GetPulsData() {
    TBusyCursor busy;
    TfbData& reader = *shown_.puls;
    MDS2.First();
    DrawPulsImage(reader, reader.PulsCount);
    const TPulsTexts t = PulsTexts(reader);
    LabeledEdit7->setText(qs(t.min));
    LabeledEdit8->setText(qs(t.max));
    LabeledEdit9->setText(qs(t.avg));
    const TZoneTimes zones = ZoneTimes(MDS2, reader);
    for (int z = 0; z < 6; ++z) ZoneTimeFields[static_cast<size_t>(z)]->setText(qs(DurationText(zones.Seconds(z))));
    RelabelZoneFields(reader.HRMax);
    PB_Puls->update();
}

void TfmForm::GetGPSTrack() {
    TBusyCursor busy;
    const TTrackView& v = shown_.view;
    TrackSummary = v.summary;
    LabeledEdit10->setText(qs(v.speedMin));
    LabeledEdit11->setText(qs(v.speedMax));
    LabeledEdit12->setText(qs(v.speedAvg));
    LabeledEdit14->setText(qs(v.altMin));
    LabeledEdit15->setText(qs(v.altMax));
    LabeledEdit16->setText(qs(v.altDiff));
    LabeledEdit16->SetLabelText(QStringLiteral("Differenz"));
    LabeledEdit17->setText(qs(v.ascent));
    LabeledEdit18->setText(qs(v.descent));
    MDS3.First();
    DrawAltiImage(shown_.track.Count, shown_.track.Altitude.Max);
    BTN_GPX->setEnabled(v.gpxEnabled);
    BTN_OSM->setEnabled(BTN_GPX->isEnabled());
    CB_GPS->setChecked(v.gpsTicked);  // ticking runs CB_GPSClick, which ticks CB_Profil
    CB_GPS->setEnabled(BTN_GPX->isEnabled());
    CB_Profil->setChecked(CB_GPS->isChecked());
    MDS3.First();
    PB_Puls->update();
}

void TfmForm::GetETRTrack() {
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
    LabeledEdit10->clear();
    LabeledEdit11->clear();
    LabeledEdit12->clear();
    LabeledEdit14->clear();
    LabeledEdit15->setText(qs(t.altMax));
    LabeledEdit16->setText(qs(t.count));
    LabeledEdit16->SetLabelText(QStringLiteral("Anzahl"));
    LabeledEdit17->clear();
    LabeledEdit18->clear();
    MDS3.First();
    DrawAltiImage(track->Count, track->Altitude.Max);
    BTN_GPX->setEnabled(false);
    CB_GPS->setChecked(true);
    CB_GPS->setEnabled(true);
    MDS3.First();
    PB_Puls->update();
}

void TfmForm::CB_GPSClick() {
    if (CB_GPS->isChecked()) CB_Profil->setChecked(true);
    PB_Puls->update();
}

void TfmForm::CB_ProfilClick() { PB_Puls->update(); }

void TfmForm::Button1Click() { GetETRTrack(); }

// --- For the docks and the remembered state ------------------------------------------

void TfmForm::SelectTraining(int64_t index) {
    if (index < 0 || index >= TabControl1->count()) return;
    {
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(static_cast<int>(index));
    }
    runGuarded([this, index] { showTraining(index, true); });
}

void TfmForm::SetHRMaxOverride(int32_t hrMax) {
    hrMaxOverride_ = std::max(0, hrMax);
    if (shown_.puls) {
        // The samples stay; only their zones are reckoned anew.
        shown_.puls->HRMax = hrMaxOverride_ > 0 ? hrMaxOverride_ : profileHRMax_;
        GetPulsData();
    }
    emit hrMaxChanged(hrMaxOverride_);
}

void TfmForm::RelabelZoneFields(int32_t hrMax) {
    TfbData zones;
    zones.HRMax = hrMax;
    for (int z = 0; z < 6; ++z) {
        const TbMinMax r = zones.GetPulsZoneRange(z);
        QString range = QStringLiteral("%1–%2 /min").arg(r.Min).arg(r.Max - 1);
        if (z == 0) range = QStringLiteral("unter %1 /min").arg(r.Max);
        if (z == 5) range = QStringLiteral("ab %1 /min").arg(r.Min);
        ZoneTimeFields[static_cast<size_t>(z)]->setToolTip(QStringLiteral("Zone %1: %2").arg(z).arg(range));
    }
}

// --- Export ----------------------------------------------------------------------

void TfmForm::InitSaveDialog(const QString& defaultExt, const QString& filter) {
    SaveDialog1.DefaultExt = defaultExt;
    SaveDialog1.Filter = QtFileFilter(filter);
    const int tab = TabControl1->currentIndex();
    const QString tabText = tab >= 0 ? TabControl1->tabText(tab) : QString();
    QString name = qs(ProposedFileName(ss(tabText), ss(defaultExt)));
    // The dialog adds the extension itself.
    const QString suffix = QLatin1Char('.') + defaultExt;
    if (name.endsWith(suffix)) name.chop(suffix.size());
    // Without a training "Activity" alone, not "Activity " with a dangling blank.
    SaveDialog1.FileName = name.trimmed();
    SaveDialog1.OverwritePrompt = true;
    SaveDialog1.SelectedFilter = SaveDialog1.Filter.section(QStringLiteral(";;"), 0, 0);
}

// The dialog offers the filters of the formats the button offers, in table order,
// the first one first; the chosen filter or the name's extension picks another.
// The file never replaces the open database.
bool TfmForm::SaveExport(bool (*offers)(const TExportFormat&)) {
    // The tables shown after a failed load belong to the file loaded before.
    if (!session_.IsOpen()) throw std::runtime_error("Keine Datenbank geladen: " + ShownName(dbPath()));
    // A file replaced meanwhile is shown anew first, and exported as shown then;
    // the notice of the reload stays beside that of the save.
    const QString statusBefore = SimpleText();
    if (!showTraining(shownIndex_, false)) return false;
    const QString reloaded = SimpleText() != statusBefore ? SimpleText() + QStringLiteral("   ") : QString();
    if (!shown_.puls) throw std::runtime_error("Es wird kein Training gezeigt");
    std::vector<const TExportFormat*> formats;
    QString filter;
    for (const TExportFormat& f : ExportFormats()) {
        if (!offers(f)) continue;
        formats.push_back(&f);
        filter += QString::fromUtf8(f.filter) + QLatin1Char('|');
    }
    InitSaveDialog(QString::fromLatin1(formats.front()->extension), filter + QStringLiteral("Alle Dateien (*.*)|*.*"));
    if (!ExecuteSaveDialog(SaveDialog1)) return false;
    const TExportFormat* format = formats.front();
    for (size_t i = 1; i < formats.size(); ++i) {
        const QString text = QString::fromUtf8(formats[i]->filter).section(QLatin1Char('|'), 0, 0);
        const QString suffix = QLatin1Char('.') + QString::fromLatin1(formats[i]->extension);
        if (SaveDialog1.SelectedFilter == text || SaveDialog1.FileName.endsWith(suffix, Qt::CaseInsensitive))
            format = formats[i];
    }
    const int tab = TabControl1->currentIndex();
    const TExportInput in{.puls = MDS2,
                          .gps = MDS3,
                          .withGps = CB_GPS->isChecked(),
                          .lapDistance = VarStr2Int(ss(LabeledEdit13->text())),
                          .lapCalories = VarStr2Int(ss(LabeledEdit6->text())),
                          .trainingStart = tab >= 0 ? ss(TabControl1->tabText(tab)) : std::string()};
    ExportFile(*format, in, QFile::encodeName(SaveDialog1.FileName).toStdString(), dbPath());
    SetSimpleText(reloaded + QStringLiteral("Gespeichert: ") + SaveDialog1.FileName);
    return true;
}

// Each button offers the formats of what it stands for: the samples with the
// lap's figures, the track, the map page.
void TfmForm::BTN_TCXClick() {
    SaveExport([](const TExportFormat& f) { return f.samples; });
}

void TfmForm::BTN_GPXClick() {
    SaveExport([](const TExportFormat& f) { return !f.samples && !f.map; });
}

void TfmForm::BTN_OSMClick() {
    if (!SaveExport([](const TExportFormat& f) { return f.map; })) return;
    // Reached only when the page was written.
    const QString file = SaveDialog1.FileName;
    const QString why = OpenPage(file);
    if (!why.isEmpty()) throw std::runtime_error(ss(PageNotShownText(file, why)));
}

// --- Chart -------------------------------------------------------------------------

void TfmForm::DrawPulsImage(TfbData& zones, int32_t pulsCount) {
    DrawPulsImageInto(PD_IMG, MDS2, zones, pulsCount, width());
}

void TfmForm::DrawAltiImage(int32_t count, double altitudeMax) {
    DrawAltiImageInto(PG_IMG, MDS3, count, altitudeMax, width(), PB_Puls->height());
}

void TfmForm::PB_PulsPaint(QPainter& painter) {
    if (!PB_Puls->isVisible() || !shown_.puls) return;
    // The zone lines follow the profile the pictures were drawn with, never another file's.
    const TChartView view = ChartViewFor(CB_Profil->isChecked(), CB_GPS->isChecked());
    PaintChart(painter, PB_Puls->width(), PB_Puls->height(), view, PD_IMG, PG_IMG,
               view == TChartView::Altitude ? 0 : shown_.puls->HRMax, TrackSummary.Altitude.Max, PB_Puls->font());
}

// --- What the desktop does -----------------------------------------------------------

bool TfmForm::ExecuteOpenDialog(TFileDialogSetup& setup) {
    bool accepted = false;
    runFileDialog(this, setup, accepted, QFileDialog::AcceptOpen);
    return accepted;
}

bool TfmForm::ExecuteSaveDialog(TFileDialogSetup& setup) {
    bool accepted = false;
    runFileDialog(this, setup, accepted, QFileDialog::AcceptSave);
    return accepted;
}

bool TfmForm::ExecuteProfileDialog(TfoEllSet& dialog) { return dialog.exec() == QDialog::Accepted; }

void TfmForm::ShowMessage(const QString& text, bool error) {
    // Messages quote paths and database text, which is never markup.
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, kCaption, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString TfmForm::OpenPage(const QString& fileName) {
    PageOpener1.Failed = [this](const QString& file, const QString& why) {
        ShowMessage(PageNotShownText(file, why), true);
    };
    return PageOpener1.Open(fileName);
}
