#include "app/MapDock.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#ifdef CORVELA_MAP
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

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

TMapDock::~TMapDock() = default;

bool TMapDock::Available() {
#ifdef CORVELA_MAP
    return true;
#else
    return false;
#endif
}

void TMapDock::TrainingChanged() {
    stale_ = true;
    cursor_ = from_ = to_ = kNone;
    if (view_ && isVisible()) loadPage();
}

void TMapDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    if (!view_) makeView();
    if (view_ && stale_) loadPage();
}

void TMapDock::makeView() {
#ifdef CORVELA_MAP
    auto* view = new QWebEngineView(widget());
    view->setObjectName(QStringLiteral("MapView"));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    layout_->addWidget(view, 1);
    view_ = view;
    connect(view, &QWebEngineView::loadStarted, this, [this] { loaded_ = false; });
    connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loaded_ = ok;
        if (ok) applyMarks();
        emit pageLoaded(ok);
    });
    connect(view, &QWebEngineView::titleChanged, this, &TMapDock::titleChanged);
#endif
}

void TMapDock::loadPage() {
#ifdef CORVELA_MAP
    auto* view = static_cast<QWebEngineView*>(view_);
    stale_ = false;
    loaded_ = false;
    clicksSeen_ = 0;
    const std::string page = MakePage ? MakePage() : std::string();
    if (page.empty()) {
        note_->setText(QStringLiteral("Es wird kein Training gezeigt."));
        note_->show();
        view->setHtml(QString());
        return;
    }
    // A file, not setHtml: a long training's page is larger than a data URL may be.
    if (!folder_) folder_ = std::make_unique<QTemporaryDir>();
    QFile file(folder_->isValid() ? folder_->filePath(QStringLiteral("karte.html")) : QString());
    if (!folder_->isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(page.data(), static_cast<qint64>(page.size())) != static_cast<qint64>(page.size()) ||
        !file.flush()) {
        const QString why = folder_->isValid() ? file.errorString() : folder_->errorString();
        note_->setText(QStringLiteral("Die Karte kann nicht angelegt werden: ") + why);
        note_->show();
        view->setHtml(QString());
        return;
    }
    file.close();
    note_->hide();
    // The same file again is loaded anew all the same.
    view->load(QUrl::fromLocalFile(file.fileName()));
#endif
}

void TMapDock::applyMarks() {
    RunScript(QStringLiteral("corvelaSetCursor(%1); corvelaSetRange(%2, %3);")
                  .arg(ScriptNumber(cursor_), ScriptNumber(from_), ScriptNumber(to_)),
              nullptr);
}

void TMapDock::RunScript(const QString& script, const std::function<void(const QString&)>& done) {
#ifdef CORVELA_MAP
    if (view_ && loaded_) {
        auto* page = static_cast<QWebEngineView*>(view_)->page();
        if (done)
            page->runJavaScript(script, [done](const QVariant& v) { done(v.toString()); });
        else
            page->runJavaScript(script);
        return;
    }
#else
    Q_UNUSED(script);
#endif
    if (done) done(QString());
}

void TMapDock::setCursorSeconds(double elapsed) {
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
    if (parts.size() != 3 || parts[0] != QLatin1String("corvela-click")) return;
    bool countOk = false, timeOk = false;
    const int count = parts[1].toInt(&countOk);
    const double elapsed = parts[2].toDouble(&timeOk);
    if (!countOk || !timeOk || count <= clicksSeen_ || !std::isfinite(elapsed)) return;
    clicksSeen_ = count;
    emit trackClicked(elapsed);
}
