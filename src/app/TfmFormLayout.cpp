// The window's construction: its widgets, their layouts, and where it opens.
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/LabeledEdit.h"
#include "app/TabStrip.h"
#include "app/TfmForm.h"
#include "app/TfmFormCommon.h"
#include "charts/ChartSizes.h"
#include "figures/FigureTable.h"
#include "zones/Zones.h"

using namespace form;

namespace {

constexpr int kClientWidth = kDefaultClientWidth;
constexpr int kClientHeight = 487;
constexpr int kCommandPanelHeight = 64;
constexpr int kTabFrameHeight = 44;
constexpr int kStatusBarHeight = 15;
constexpr int kChartMinHeight = 64;
constexpr int kHeadlineMinWidth = 120;
constexpr int kZoneFieldWidth = 68;
constexpr int kZoneLabelHeight = 14;

// Lays its items out in a row from the left and wraps them to further rows
// when the width runs out; the items of a row stand on one base line, so the
// edits of a row line up below taller neighbours.
class TFlowLayout : public QLayout {
public:
    TFlowLayout(int hSpacing, int vSpacing) : hSpacing_(hSpacing), vSpacing_(vSpacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~TFlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addLayout(QLayout* layout) {
        addChildLayout(layout);
        addItem(layout);
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // One row; wrapping is what heightForWidth tells.
    QSize sizeHint() const override {
        QSize s;
        for (const QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            const QSize hint = item->sizeHint();
            s = QSize(s.width() + (s.width() > 0 ? hSpacing_ : 0) + hint.width(), std::max(s.height(), hint.height()));
        }
        return s;
    }
    QSize minimumSize() const override {
        QSize s;
        for (const QLayoutItem* item : items_)
            if (!item->isEmpty()) s = s.expandedTo(item->sizeHint());
        return s;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // The height that the items take in rect's width; place puts them there.
    int arrange(const QRect& rect, bool place) const {
        QList<std::pair<QLayoutItem*, int>> row;  // items of the current row, with their x
        int x = rect.x(), y = rect.y(), rowHeight = 0;
        auto endRow = [&] {
            if (place)
                for (const auto& [item, left] : row) {
                    const QSize size = item->sizeHint();
                    item->setGeometry(QRect(QPoint(left, y + rowHeight - size.height()), size));
                }
            y += rowHeight + vSpacing_;
            row.clear();
            x = rect.x();
            rowHeight = 0;
        };
        for (QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            const QSize size = item->sizeHint();
            if (!row.isEmpty() && x + size.width() > rect.right() + 1) endRow();
            row.append({item, x});
            x += size.width() + hSpacing_;
            rowHeight = std::max(rowHeight, size.height());
        }
        if (!row.isEmpty()) endRow();
        return std::max(0, y - vSpacing_ - rect.y());
    }

    QList<QLayoutItem*> items_;
    int hSpacing_, vSpacing_;
};

TFlowLayout* flowOf(std::initializer_list<TLabeledEdit*> edits) {
    auto* flow = new TFlowLayout(16, 6);
    for (TLabeledEdit* e : edits) flow->addLayout(e->MakeCell());
    return flow;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int w, int h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(w, h);
    b->setEnabled(false);
    return b;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& text, int w, int h) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setFixedSize(w, h);
    return c;
}

// The field of a figure, captioned as the table of figures says.
TLabeledEdit* makeEdit(QWidget* parent, int number, const char* figure, int w, bool readOnly = true) {
    auto* e = new TLabeledEdit(QString::fromUtf8(FigureLabel(figure)), w, parent);
    e->setObjectName(QStringLiteral("LabeledEdit%1").arg(number));
    e->setReadOnly(readOnly);
    return e;
}

QFrame* makeBevel(QWidget* parent, const char* name) {
    auto* b = new QFrame(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Sunken);
    b->setFixedHeight(2);
    return b;
}

}  // namespace

std::optional<int32_t> TfmForm::AmountOf(bool distance) const {
    if (distance) return ParseAmount(distanceEdit_->text(), {{"m", 1}, {"km", 1000}});
    return ParseAmount(caloriesEdit_->text(), {{"kcal", 1}});
}

QString TfmForm::AmountHint(bool distance) {
    return distance ? QStringLiteral("Eingabe für den TCX-Export: Strecke in m, auch mit Komma oder in km (32,3 km)")
                    : QStringLiteral("Eingabe für den TCX-Export: Kalorien in kcal, auch mit Komma (612,5)");
}

QString TfmForm::AmountProblem(bool distance) const {
    const TLabeledEdit* e = distance ? distanceEdit_ : caloriesEdit_;
    return distance ? QStringLiteral("Strecke: „%1“ ist keine Zahl von Metern (so: 3826, 3826,5 m oder 32,3 km)")
                          .arg(e->text().trimmed())
                    : QStringLiteral("Calories: „%1“ ist keine Zahl von kcal (so: 612 oder 612,5 kcal)")
                          .arg(e->text().trimmed());
}

QRect PlaceOnScreen(const QRect& frame, const QRect& screen) {
    const QSize size = frame.size().boundedTo(screen.size());
    return {QPoint(screen.left() + (screen.width() - size.width()) / 2,
                   screen.top() + (screen.height() - size.height()) / 2),
            size};
}

TfmForm::TfmForm(QStringList args, QString executablePath, const TDateSettings& dates, QWidget* parent)
    : QMainWindow(parent), session_(dates), args_(std::move(args)), executablePath_(std::move(executablePath)) {
    setObjectName(QStringLiteral("fmForm"));
    setWindowTitle(kCaption);
    // Only the desktop's requests to open documents reach FormDropFiles.
    setAcceptDrops(false);
    buildComponents();
    buildDocks();
    qApp->installEventFilter(this);
    FormCreate();
}

TfmForm::~TfmForm() = default;

void TfmForm::buildComponents() {
    buildMenu();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);
    client->installEventFilter(this);
    column->addWidget(buildCommandPanel());
    column->addWidget(buildFiguresPanel());

    // The chart takes what the figures leave.
    chart_ = new TTrainingChart(client);
    chart_->setObjectName(QStringLiteral("PB_Puls"));
    chart_->setMinimumHeight(kChartMinHeight);
    chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chart_->OnPaint = [this](QPainter& p) { PB_PulsPaint(p); };
    chart_->BaseKey = [this] { return chartKey(); };
    column->addWidget(chart_, 1);
    // The axis adds its height to the window's, so the chart keeps its own.
    chartAxis_ = new TChartAxis(*chart_, client);
    column->addWidget(chartAxis_);

    buildStatusBar();
    const int menuHeight = menuBar_->isNativeMenuBar() ? 0 : menuBar_->sizeHint().height();
    resize(kClientWidth, kClientHeight + chartAxis_->height() + menuHeight);
    layOutNow();
    SetHeadline(QStringLiteral("Alter, Gewicht"));
    ApplyZoneLabels(0);
}

void TfmForm::buildMenu() {
    menuBar_ = menuBar();
    menuBar_->setObjectName(QStringLiteral("MM_MAIN"));
    fileMenu_ = menuBar_->addMenu(QStringLiteral("Datei"));
    fileMenu_->setObjectName(QStringLiteral("MM_FILE"));
    openAction_ = fileMenu_->addAction(QStringLiteral("Öffnen ..."));
    openAction_->setObjectName(QStringLiteral("MN_FILE"));
    openAction_->setShortcut(QKeySequence::Open);
#ifdef Q_OS_MACOS
    // The system builds the application menu; the about role moves "Über ..." there,
    // and a menu of its own would be left empty beside it.
    helpMenu_ = new QMenu(QStringLiteral("CorvelaReader"), this);
    aboutAction_ = fileMenu_->addAction(QStringLiteral("Über ..."));
#else
    helpMenu_ = menuBar_->addMenu(QStringLiteral("CorvelaReader"));
    aboutAction_ = helpMenu_->addAction(QStringLiteral("Über ..."));
#endif
    // Last in "Datei"; on macOS the quit role moves it to the application menu.
    fileMenu_->addSeparator();
    quitAction_ = fileMenu_->addAction(QStringLiteral("Beenden"));
    quitAction_->setObjectName(QStringLiteral("MN_QUIT"));
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction_->setMenuRole(QAction::QuitRole);
    // Closing the window saves its settings as any other close does.
    connect(quitAction_, &QAction::triggered, this, &QWidget::close);
    helpMenu_->setObjectName(QStringLiteral("MN_PROG"));
    aboutAction_->setObjectName(QStringLiteral("MN_ABOUT"));
    aboutAction_->setMenuRole(QAction::AboutRole);
    connect(openAction_, &QAction::triggered, this, [this] { runGuarded([this] { MN_FILEClick(); }); });
    connect(aboutAction_, &QAction::triggered, this, [this] { runGuarded([this] { MN_ABOUTClick(); }); });
    connect(helpMenu_, &QMenu::aboutToShow, this, [this] { MN_PROGClick(); });
}

// The headline on the left, taking what the commands leave; the export
// buttons and "Profil" on the right, the two check boxes under them.
QFrame* TfmForm::buildCommandPanel() {
    commandPanel_ = new QFrame(centralWidget());
    commandPanel_->setObjectName(QStringLiteral("Panel1"));
    commandPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    commandPanel_->setFixedHeight(kCommandPanelHeight);

    headline_ = new QLabel(commandPanel_);
    headline_->setObjectName(QStringLiteral("Label1"));
    QFont big = headline_->font();
    big.setPixelSize(18);
    headline_->setFont(big);
    headline_->setTextFormat(Qt::PlainText);
    headline_->setWordWrap(false);
    // Its width is the room the commands leave, never its text's: SetHeadline elides to it.
    headline_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headline_->setMinimumWidth(kHeadlineMinWidth);
    headline_->installEventFilter(this);

    tcxButton_ = makeButton(commandPanel_, "BTN_TCX", QStringLiteral("TCX Export"), 128, 28);
    gpxButton_ = makeButton(commandPanel_, "BTN_GPX", QStringLiteral("GPX Export"), 128, 28);
    mapButton_ = makeButton(commandPanel_, "BTN_OSM", QStringLiteral("Anzeige OS Map"), 128, 28);
    profileButton_ = makeButton(commandPanel_, "Button1", QStringLiteral("Profil"), 80, 27);
    withGpsBox_ = makeCheckBox(commandPanel_, "CB_GPS", QStringLiteral("mit GPS Daten"), 112, 18);
    overlayBox_ = makeCheckBox(commandPanel_, "CB_Profil", QStringLiteral("Anzeige Überlagern"), 141, 18);
    connect(tcxButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { BTN_TCXClick(); }); });
    connect(gpxButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { BTN_GPXClick(); }); });
    connect(mapButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { BTN_OSMClick(); }); });
    connect(profileButton_, &QPushButton::clicked, this, [this] { runGuarded([this] { Button1Click(); }); });
    // toggled fires for clicks and for changes from code, and only when the state changes.
    connect(withGpsBox_, &QCheckBox::toggled, this, [this] { CB_GPSClick(); });
    connect(overlayBox_, &QCheckBox::toggled, this, [this] { CB_ProfilClick(); });

    auto* commands = new QGridLayout;
    commands->setHorizontalSpacing(8);
    commands->setVerticalSpacing(3);
    commands->addWidget(tcxButton_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    commands->addWidget(gpxButton_, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    commands->addWidget(mapButton_, 0, 2, Qt::AlignLeft | Qt::AlignTop);
    commands->addWidget(profileButton_, 0, 3, Qt::AlignLeft | Qt::AlignTop);
    commands->addWidget(withGpsBox_, 1, 0, Qt::AlignLeft);
    commands->addWidget(overlayBox_, 1, 1, 1, 2, Qt::AlignLeft);

    auto* row = new QHBoxLayout(commandPanel_);
    row->setContentsMargins(16, 9, 23, 6);
    row->setSpacing(16);
    row->addWidget(headline_, 1, Qt::AlignVCenter);
    row->addLayout(commands);
    return commandPanel_;
}

// The tab strip over four rows of figures: the summary; heart rate with the
// time in zones; speed with the distance; altitude. A row that the width does
// not hold wraps; edits in the same place of the lower rows line up.
QFrame* TfmForm::buildFiguresPanel() {
    figuresPanel_ = new QFrame(centralWidget());
    QFrame* panel = figuresPanel_;
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFrameStyle(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette cream = panel->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    panel->setPalette(cream);

    tabFrame_ = new QFrame(panel);
    tabFrame_->setObjectName(QStringLiteral("Panel4"));
    tabFrame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    tabFrame_->setLineWidth(1);
    tabFrame_->setFixedHeight(kTabFrameHeight);
    auto* tabBox = new QVBoxLayout(tabFrame_);
    tabBox->setContentsMargins(2, 2, 2, 2);  // the border width inside the line
    tabs_ = new TTabStrip(tabFrame_);
    tabs_->setObjectName(QStringLiteral("TabControl1"));
    tabs_->addTab(QStringLiteral("Datum ..."));
    tabBox->addWidget(tabs_, 0, Qt::AlignTop);
    connect(tabs_, &TTabStrip::currentChanged, this, [this](int) { runGuarded([this] { TabControl1Change(); }); });

    startEdit_ = makeEdit(panel, 1, "start", 128);
    endEdit_ = makeEdit(panel, 2, "end", 144);
    durationEdit_ = makeEdit(panel, 3, "duration_s", 104);
    intensityEdit_ = makeEdit(panel, 4, "intensity", 48);
    effectEdit_ = makeEdit(panel, 5, "effect", 48);
    caloriesEdit_ = makeEdit(panel, 6, "calories_kcal", 88, false);
    loadEdit_ = makeEdit(panel, 19, "load", 48);
    pulsRule_ = makeBevel(panel, "Bevel1");
    pulsMinEdit_ = makeEdit(panel, 7, "hr_min", 104);
    pulsMaxEdit_ = makeEdit(panel, 8, "hr_max", 104);
    pulsAvgEdit_ = makeEdit(panel, 9, "hr_avg", 104);
    trackRule_ = makeBevel(panel, "Bevel2");
    speedMinEdit_ = makeEdit(panel, 10, "speed_min", 104);
    speedMaxEdit_ = makeEdit(panel, 11, "speed_max", 104);
    speedAvgEdit_ = makeEdit(panel, 12, "speed_avg", 104);
    distanceEdit_ = makeEdit(panel, 13, "distance_m", 104, false);
    altMinEdit_ = makeEdit(panel, 14, "altitude_min_m", 104);
    altMaxEdit_ = makeEdit(panel, 15, "altitude_max_m", 104);
    altDiffEdit_ = makeEdit(panel, 16, "altitude_diff_m", 104);
    ascentEdit_ = makeEdit(panel, 17, "ascent_m", 104);
    descentEdit_ = makeEdit(panel, 18, "descent_m", 104);
    // The two the user may change for the TCX lap: they look like inputs and
    // say at once when their text is no amount.
    for (TLabeledEdit* input : {distanceEdit_, caloriesEdit_}) {
        MarkAsInput(*input, AmountHint(input == distanceEdit_));
        connect(input, &QLineEdit::textChanged, this, [this, input] {
            const bool distance = input == distanceEdit_;
            SayAmount(*input, AmountOf(distance).has_value(), AmountProblem(distance), AmountHint(distance));
        });
    }
    AlignCaptions({pulsMinEdit_, speedMinEdit_, altMinEdit_});
    AlignCaptions({pulsMaxEdit_, speedMaxEdit_, altMaxEdit_});
    AlignCaptions({pulsAvgEdit_, speedAvgEdit_, altDiffEdit_});
    AlignCaptions({distanceEdit_, ascentEdit_});

    // Time in zones: each zone's bpm range over its time, the heading on their left.
    zoneHeading_ = new QLabel(QStringLiteral("Zeit in Zonen"), panel);
    zoneHeading_->setObjectName(QStringLiteral("ZoneHeading"));
    QFont small = panel->font();
    small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1));
    const QFontMetrics smallMetrics(small);
    const int zoneWidth = std::max(kZoneFieldWidth, smallMetrics.horizontalAdvance(QStringLiteral("Z8 888–888")) + 6);
    auto* zones = new QGridLayout;
    zones->setContentsMargins(0, 0, 0, 0);
    zones->setHorizontalSpacing(4);
    zones->setVerticalSpacing(2);
    zones->addWidget(zoneHeading_, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    for (int z = 0; z < 6; ++z) {
        auto* range = new QLabel(panel);
        range->setObjectName(QStringLiteral("ZoneRange%1").arg(z));
        range->setFont(small);
        range->setAlignment(Qt::AlignCenter);
        range->setFixedSize(zoneWidth, std::max(kZoneLabelHeight, smallMetrics.height()));
        zones->addWidget(range, 0, z + 1);
        zoneRangeLabels_[static_cast<size_t>(z)] = range;

        auto* time = new QLabel(panel);
        time->setObjectName(QStringLiteral("ZoneTime%1").arg(z));
        time->setFixedSize(zoneWidth, TLabeledEdit::kHeight);
        time->setAlignment(Qt::AlignCenter);
        const QColor c(QRgb(PulsZoneColor(z)));
        time->setStyleSheet(
            QStringLiteral("background-color: %1; color: %2;")
                .arg(c.name(), qGray(c.rgb()) > 140 ? QStringLiteral("black") : QStringLiteral("white")));
        zones->addWidget(time, 1, z + 1);
        zoneTimeFields_[static_cast<size_t>(z)] = time;
    }

    TFlowLayout* summaryRow = flowOf({startEdit_, endEdit_, durationEdit_, intensityEdit_, effectEdit_, loadEdit_, caloriesEdit_});
    // The journal's title and sport of the training shown, at the end of the
    // first figures, where the row has room to spare: the chart keeps its
    // height. A training without them takes no room.
    journalLine_ = new QLabel(panel);
    journalLine_->setObjectName(QStringLiteral("JournalLine"));
    journalLine_->setTextFormat(Qt::RichText);
    journalLine_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    journalLine_->setFixedHeight(TLabeledEdit::kHeight);
    journalLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    journalLine_->hide();
    summaryRow->addWidget(journalLine_);
    TFlowLayout* pulsRow = flowOf({pulsMinEdit_, pulsMaxEdit_, pulsAvgEdit_});
    pulsRow->addLayout(zones);
    TFlowLayout* speedRow = flowOf({speedMinEdit_, speedMaxEdit_, speedAvgEdit_, distanceEdit_});
    TFlowLayout* altitudeRow = flowOf({altMinEdit_, altMaxEdit_, altDiffEdit_, ascentEdit_, descentEdit_});

    auto* figures = new QVBoxLayout;
    // At the default width the panel is 216 high, which leaves the chart its 192.
    figures->setContentsMargins(8, 6, 9, 8);
    figures->setSpacing(10);
    figures->addLayout(summaryRow);
    figures->addWidget(pulsRule_);
    figures->addLayout(pulsRow);
    figures->addWidget(trackRule_);
    figures->addLayout(speedRow);
    figures->addLayout(altitudeRow);

    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    panelColumn->addWidget(tabFrame_);
    panelColumn->addLayout(figures);
    return panel;
}

void TfmForm::buildStatusBar() {
    statusBar_ = statusBar();
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setFixedHeight(kStatusBarHeight);
    statusBar_->setContentsMargins(0, 0, 0, 0);
    // A label of its own rather than a message, which menu status tips would clear;
    // placed over the whole bar, as the bar's layout leaves too little of 15 pixels.
    statusText_ = new QLabel(statusBar_);
    statusText_->setObjectName(QStringLiteral("SimpleText"));
    statusText_->setTextFormat(Qt::PlainText);
    statusText_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusText_->setContentsMargins(4, 0, 4, 0);
    QFont small = statusText_->font();
    small.setPixelSize(11);
    statusText_->setFont(small);
    listHint_ = new QLabel(statusBar_);
    listHint_->setObjectName(QStringLiteral("ListHint"));
    listHint_->setTextFormat(Qt::PlainText);
    listHint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    listHint_->setContentsMargins(4, 0, 4, 0);
    listHint_->setFont(small);
    listHint_->hide();
    busy_ = new QProgressBar(statusBar_);
    busy_->setObjectName(QStringLiteral("LoadBusy"));
    busy_->setRange(0, 0);  // no end known: it only shows that the window works
    busy_->setTextVisible(false);
    busy_->hide();
    statusBar_->installEventFilter(this);
}

// The status text over the bar, the hint where the list is on its right.
void TfmForm::placeStatus() {
    const QRect bar = statusBar_->rect();
    const int busy = busy_->isHidden() ? 0 : std::min(bar.width() / 4, 120);
    const int hint = listHint_->isHidden() ? 0 : std::min(bar.width() / 2, listHint_->sizeHint().width());
    statusText_->setGeometry(bar.adjusted(0, 0, -hint - busy, 0));
    listHint_->setGeometry(QRect(bar.right() + 1 - hint - busy, bar.top(), hint, bar.height()));
    busy_->setGeometry(QRect(bar.right() + 1 - busy, bar.top() + 2, busy, std::max(0, bar.height() - 4)));
}

void TfmForm::layOutNow() {
    // A hidden widget gets no resize events, on which the layouts of its children
    // wait: run every layout from the window down.
    const std::function<void(QWidget*)> run = [&run](QWidget* w) {
        if (QLayout* l = w->layout()) l->activate();
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) run(child);
    };
    run(this);
    placeStatus();
}

// The figures wrap into more rows as the window narrows: the client keeps the
// height they need at its width, and the chart's least.
void TfmForm::keepFiguresWhole() {
    QWidget* client = centralWidget();
    const int needed = client->layout()->minimumHeightForWidth(client->width());
    if (client->minimumHeight() != needed) client->setMinimumHeight(needed);
}

// On the screen that shows it, centred and no larger than its free area.
void TfmForm::fitToScreen() {
    const QScreen* s = screen();
    if (!s) return;
    const QRect frame = frameGeometry();
    const QRect placed = PlaceOnScreen(frame, s->availableGeometry());
    resize(placed.size() - (frame.size() - size()));
    move(placed.topLeft());
    // Where the screen cuts the window, a dock beside the client area gives way
    // first, down to its own minimum, so that the figures keep their row.
    layout()->activate();
    const int short_ = kClientWidth - centralWidget()->width();
    if (short_ <= 0) return;
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (dock->isHidden() || dock->isFloating() ||
            (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea))
            continue;
        resizeDocks({dock}, {std::max(dock->minimumSizeHint().width(), dock->width() - short_)}, Qt::Horizontal);
        layout()->activate();
        break;
    }
}

QMenu* TfmForm::ViewMenu() {
    QMenuBar* bar = menuBar();
    if (auto* menu = bar->findChild<QMenu*>(QStringLiteral("MM_VIEW"))) return menu;
    auto* menu = new QMenu(QStringLiteral("Ansicht"), bar);
    menu->setObjectName(QStringLiteral("MM_VIEW"));
    // After "Datei", before the menus that end the bar.
    const QList<QAction*> menus = bar->actions();
    const auto* file = bar->findChild<QMenu*>(QStringLiteral("MM_FILE"));
    const qsizetype at = file ? menus.indexOf(file->menuAction()) : -1;
    if (at >= 0 && at + 1 < menus.size())
        bar->insertMenu(menus[at + 1], menu);
    else
        bar->addMenu(menu);
    return menu;
}
