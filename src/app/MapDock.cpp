/*
 * Shows a training's track as a web page inside a dock and keeps the cursor and the marked range
 * on it. The view is made at the first showEvent, through a function resolved from a separate
 * module, and loadPage writes the page to a temporary file for it. Scripts run only while loaded_
 * is set. Marks that arrive earlier are kept in the members and sent by applyMarks when the page
 * has finished. Clicks come back the other way, as changes of the page's title that titleChanged
 * reads.
 */
#include "app/MapDock.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/MapView.h"

namespace {
// Stands for no cursor and no range. ScriptNumber passes it on to the page as NaN.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The module's entry, loaded once: beside the program as installed (lib/ or
// a bundle's PlugIns/), then where the build put it. Null without the module,
// and why in error.
TMakeMapView MapViewMaker(QString& error) {
#ifdef CORVELA_MAP
    static TMakeMapView maker = nullptr;
    static QString why;
    // Set before the search, so a failure is remembered like a success: later calls return the
    // same null and the same reason without looking at the files again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        const QString app = QCoreApplication::applicationDirPath();
        const QStringList places{app + QStringLiteral("/../" CORVELA_MAPVIEW_LIBDIR "/" CORVELA_MAPVIEW_FILE),
                                 app + QStringLiteral("/../PlugIns/" CORVELA_MAPVIEW_FILE),
                                 QStringLiteral(CORVELA_MAPVIEW_BUILT)};
        for (const QString& place : places) {
            if (!QFile::exists(place)) continue;
            // The QLibrary object ends with each turn of the loop, but its destructor does not
            // unload the module, so the resolved function stays valid.
            QLibrary module(place);
            maker = reinterpret_cast<TMakeMapView>(module.resolve(kMakeMapViewSymbol));
            if (maker) break;
            why = module.errorString();
        }
        // Still empty here when none of the places has the file; otherwise it holds the error of
        // the last file that did not give the function.
        if (!maker && why.isEmpty()) why = QStringLiteral(CORVELA_MAPVIEW_FILE " nicht gefunden");
    }
    error = why;
    return maker;
#else
    error.clear();
    return nullptr;
#endif
}

// The whole track in view, as the page shows it first: again whenever the
// dock's size changes, for a page laid out at another size shows a part.
constexpr const char* kFitTrack =
    "map.invalidateSize(false); if (track.length > 0)"
    " map.fitBounds(line.getBounds(), { padding: [30, 30], maxZoom: 17, animate: false });";

// A number as the page's script reads it; NaN stands for none.
QString ScriptNumber(double v) { return std::isfinite(v) ? QString::number(v, 'g', 17) : QStringLiteral("NaN"); }
}  // namespace

TMapDock::TMapDock(QWidget* parent)
    : QDockWidget(QStringLiteral("Karte"), parent), cursor_(kNone), from_(kNone), to_(kNone) {
    setObjectName(QStringLiteral("MapDock"));
    auto* body = new QWidget(this);
    layout_ = new QVBoxLayout(body);
    layout_->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    browserButton_ = new QPushButton(QStringLiteral("Im Browser zeigen"), body);
    browserButton_->setObjectName(QStringLiteral("MapBrowserButton"));
    saveButton_ = new QPushButton(QStringLiteral("Speichern unter …"), body);
    saveButton_->setObjectName(QStringLiteral("MapSaveButton"));
    buttons->addWidget(browserButton_);
    buttons->addWidget(saveButton_);
    buttons->addStretch(1);
    layout_->addLayout(buttons);
    note_ = new QLabel(body);
    note_->setObjectName(QStringLiteral("MapNote"));
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    layout_->addWidget(note_);
    if (!Available()) {
        note_->setText(QStringLiteral("Die Karte braucht das Modul Qt WebEngine"));
        layout_->addStretch(1);
    } else {
        note_->hide();
    }
    setWidget(body);
    connect(browserButton_, &QPushButton::clicked, this, &TMapDock::browserRequested);
    connect(saveButton_, &QPushButton::clicked, this, &TMapDock::saveRequested);
}

// Left to the base class, the view's widget would be destroyed after this class's members, while
// its hooks still point to them. The TMapView object itself goes afterwards with view_.
TMapDock::~TMapDock() {
    // The view's reports reach this dock: the view goes first.
    if (view_) delete view_->Widget();
}

bool TMapDock::Available() {
#ifdef CORVELA_MAP
    return true;
#else
    return false;
#endif
}

// With the dock out of view only stale_ is set, and showEvent loads the page later. The marks are
// dropped at once, since their seconds belong to the training before.
void TMapDock::TrainingChanged() {
    stale_ = true;
    cursor_ = from_ = to_ = kNone;
    if (view_ && isVisible()) loadPage();
}

void TMapDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // Without the module view_ stays null and each showing asks again, which costs little because
    // MapViewMaker remembers its result.
    if (!view_) makeView();
    if (view_ && stale_) loadPage();
}

void TMapDock::makeView() {
    if (!Available()) return;
    QString why;
    const TMakeMapView make = MapViewMaker(why);
    if (!make) {
        note_->setText(QStringLiteral("Die Karte braucht das Modul Qt WebEngine: ") + why);
        note_->show();
        return;
    }
    TMapViewHooks hooks;
    // From the start of a load until its end, scripts are held back that would otherwise reach a
    // page about to go.
    hooks.started = [this] { loaded_ = false; };
    hooks.finished = [this](bool ok) {
        // Must be set before applyMarks, since RunScript drops scripts while it is false.
        loaded_ = ok;
        if (ok) applyMarks();
        emit pageLoaded(ok);
    };
    hooks.title = [this](const QString& title) { titleChanged(title); };
    view_.reset(make(widget(), std::move(hooks)));
    layout_->addWidget(view_->Widget(), 1);
}

// Needs view_, which both callers check. stale_ is cleared first, so after a failure the page is
// tried again only at the next TrainingChanged.
void TMapDock::loadPage() {
    stale_ = false;
    loaded_ = false;
    // A new page counts its clicks anew; with the old count kept, its first clicks would be taken
    // as already seen.
    clicksSeen_ = 0;
    const std::string page = MakePage ? MakePage() : std::string();
    if (page.empty()) {
        note_->setText(QStringLiteral("Es wird kein Training gezeigt."));
        note_->show();
        view_->Clear();
        return;
    }
    // A file, not setHtml: a long training's page is larger than a data URL may be.
    if (!folder_) folder_ = std::make_unique<QTemporaryDir>();
    QFile file(folder_->isValid() ? folder_->filePath(QStringLiteral("karte.html")) : QString());
    // Writing goes through a buffer, so a full disk may show only at flush, which is therefore
    // checked as well.
    if (!folder_->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(page.data(), static_cast<qint64>(page.size())) != static_cast<qint64>(page.size()) ||
        !file.flush()) {
        const QString why = folder_->isValid() ? file.errorString() : folder_->errorString();
        note_->setText(QStringLiteral("Die Karte kann nicht angelegt werden: ") + why);
        note_->show();
        view_->Clear();
        return;
    }
    file.close();
    note_->hide();
    // The same file again is loaded anew all the same.
    view_->Load(QUrl::fromLocalFile(file.fileName()));
}

void TMapDock::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    if (loaded_) RunScript(QString::fromLatin1(kFitTrack), nullptr);
}

// With the cursor at 12.5 and no range, the second script is "corvelaSetCursor(12.5);
// corvelaSetRange(NaN, NaN);".
void TMapDock::applyMarks() {
    // The page fitted the track to the size the view had when it loaded.
    RunScript(QString::fromLatin1(kFitTrack), nullptr);
    RunScript(QStringLiteral("corvelaSetCursor(%1); corvelaSetRange(%2, %3);")
                  .arg(ScriptNumber(cursor_), ScriptNumber(from_), ScriptNumber(to_)),
              nullptr);
}

// A caller waiting for done gets an answer even without a page: an empty text, before this call
// returns.
void TMapDock::RunScript(const QString& script, const std::function<void(const QString&)>& done) {
    if (view_ && loaded_)
        view_->Run(script, done);
    else if (done)
        done(QString());
}

void TMapDock::setCursorSeconds(double elapsed) {
    // Kept even when no page is loaded, for applyMarks to send later.
    cursor_ = elapsed;
    if (loaded_) RunScript(QStringLiteral("corvelaSetCursor(%1);").arg(ScriptNumber(elapsed)), nullptr);
}

void TMapDock::setRange(double from, double to) {
    from_ = from;
    to_ = to;
    if (loaded_)
        RunScript(QStringLiteral("corvelaSetRange(%1, %2);").arg(ScriptNumber(from), ScriptNumber(to)), nullptr);
}

void TMapDock::titleChanged(const QString& title) {
    // "corvela-click N T": the N-th click on the track, at T seconds.
    const QStringList parts = title.split(QLatin1Char(' '));
    // Other titles, such as the page's own, are ignored.
    if (parts.size() != 3 || parts[0] != QLatin1String("corvela-click")) return;
    bool countOk = false, timeOk = false;
    const int count = parts[1].toInt(&countOk);
    const double elapsed = parts[2].toDouble(&timeOk);
    if (!countOk || !timeOk || count <= clicksSeen_ || !std::isfinite(elapsed)) return;
    clicksSeen_ = count;
    emit trackClicked(elapsed);
}

QWidget* TMapDock::View() const { return view_ ? view_->Widget() : nullptr; }
