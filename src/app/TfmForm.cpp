// The window's start-up and the load of a database.
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "app/TabStrip.h"
#include "app/TfmForm.h"
#include "app/TfmFormCommon.h"
#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "base/Errors.h"
#include "base/FileIdentity.h"

#include <exception>
#include <utility>

using namespace form;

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

QString TfmForm::SimpleText() const { return statusText_->text(); }
void TfmForm::SetSimpleText(const QString& text) { statusText_->setText(text); }

std::string TfmForm::dbPath() const { return QFile::encodeName(DBFileName).toStdString(); }

void TfmForm::runGuarded(const std::function<void()>& action) {
    // Qt's event loop must not see exceptions: a failure of a user action ends
    // in a message box and the window stays usable.
    try {
        action();
    } catch (const ECopyCancelled&) {
        // The user's own wish: the window shows what it showed before.
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(ExceptionText(e)), true);
    } catch (...) {
        ShowMessage(QStringLiteral("Unbekannter Fehler"), true);
    }
}

// --- Start-up and loading --------------------------------------------------------

void TfmForm::FormCreate() {
#ifdef Q_OS_MACOS
    helpMenu_->setTitle(QString(QChar(0xF8FF)));
#else
    helpMenu_->setTitle(QStringLiteral("Hilfe"));
#endif
    FirstActivation = true;
}

void TfmForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Some desktops never activate a window (no window manager, offscreen);
    // the start-up load must not wait for that.
    if (!shownOnce_) {
        shownOnce_ = true;
        fitToScreen();
        const bool opening = widenList_;
        if (widenList_) widenList();
        fitDocks();
        if (opening) keepChartHeight();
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
        if (!QFileInfo(DBFileName).isFile() && LastDatabase) {
            DBFileName = LastDatabase();
            // The user expects the file of last time: why it is not shown comes before the dialog.
            const QFileInfo last(DBFileName);
            if (!DBFileName.isEmpty() && !last.isFile())
                ShowMessage(!last.exists() && !last.isSymLink()
                                ? QStringLiteral("Die zuletzt geöffnete Datenbank gibt es nicht mehr: %1").arg(DBFileName)
                            : last.isDir()
                                ? QStringLiteral("Die zuletzt geöffnete Datenbank %1 ist ein Ordner, keine Datei.").arg(DBFileName)
                                : QStringLiteral("Die zuletzt geöffnete Datenbank %1 ist keine gewöhnliche Datei.")
                                      .arg(DBFileName),
                            true);
        }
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
    if (watched == statusBar_ && event->type() == QEvent::Resize) placeStatus();
    if (watched == headline_ && event->type() == QEvent::Resize) elideHeadline();
    if (watched == centralWidget() && event->type() == QEvent::Resize) keepFiguresWhole();
    return QMainWindow::eventFilter(watched, event);
}

void TfmForm::flushOpenRequests() {
    openFlushQueued_ = false;
    if (FirstActivation) return;  // the first activation takes them as its argument
    if (reading_) {
        // A copy of the database is under way: the load follows once it is over.
        openFlushQueued_ = true;
        QTimer::singleShot(100, this, [this] { runGuarded([this] { flushOpenRequests(); }); });
        return;
    }
    const QStringList files = openRequests_;
    openRequests_.clear();
    FormDropFiles(files);
}

void TfmForm::FormDropFiles(const QStringList& fileNames) {
    if (fileNames.isEmpty()) return;
    DBFileName = fileNames.first();
    Anzeige();
}

void TfmForm::Anzeige() {
    const QString statusBefore = SimpleText();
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
    // A cancelled copy of the new file leaves the window as it was: the file
    // shown before is loaded again, with its training.
    const QString before = session_.IsOpen() ? QFile::decodeName(QByteArray::fromStdString(session_.path)) : QString();
    const int64_t shownBefore = shownIndex_;
    std::exception_ptr failed;
    try {
        TBusyCursor busy;
        const std::string path = dbPath();
        readOffThread([this, &path] { session_.Open(path); }, QStringLiteral("Lädt ") + DBFileName + QStringLiteral(" …"));
    } catch (const ECopyCancelled& e) {
        reopenAt_ = -1;
        if (before.isEmpty()) {
            SetSimpleText(statusBefore);
        } else if (before == DBFileName) {
            // The file loaded changed meanwhile: what was shown of it is gone.
            clearDatabase();
            SetSimpleText(QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
        } else {
            DBFileName = before;
            reopenAt_ = shownBefore;
            Anzeige();
        }
        return;
    } catch (...) {
        failed = std::current_exception();
    }
    try {
        clearTabs();
        shownIndex_ = -1;
        if (failed) std::rethrow_exception(failed);
        // From here on nothing of the file shown before stays.
        clearShown();
        GetConfig();
        GetEvents();
        if (!session_.IsOpen()) return;  // gone again meanwhile, and said so
        SetSimpleText(QStringLiteral("File: ") + DBFileName + QStringLiteral("   ") + ActivitiesText());
        tcxButton_->setEnabled(true);
        profileButton_->setEnabled(true);
    } catch (const std::exception& e) {
        failedLoad(QString::fromStdString(ExceptionText(e)));
    } catch (...) {
        failedLoad(QStringLiteral("Unbekannter Fehler"));
    }
}

void TfmForm::failedLoad(const QString& why) {
    reopenAt_ = -1;
    // Nothing of the file shown before stays: its figures under no tab would
    // pass for those of the file that failed.
    clearShown();
    SetHeadline(QStringLiteral("Alter, Gewicht"));
    tcxButton_->setEnabled(false);
    profileButton_->setEnabled(false);
    chart_->update();
    SetSimpleText(QStringLiteral("Fehler: ") + why);
    if (!session_.IsOpen()) emit databaseLoaded();
}

void TfmForm::MN_FILEClick() {
    // Cancelled: the database and the training shown stay as they are.
    if (LoadDBFile()) Anzeige();
}

QString TfmForm::AboutText() {
    return QStringList{
        kCaption,
        QStringLiteral("Version " CORVELA_VERSION),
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

// --- The headline and the trainings of a load --------------------------------------

void TfmForm::GetConfig() { SetHeadline(qs(session_.headline)); }

void TfmForm::SetHeadline(const QString& raw) {
    // Database text is shown as text, its control characters escaped as the tool
    // prints them, on one line that ends before the buttons.
    headlineText_ = qs(OneLineText(ss(raw)));
    elideHeadline();
}

void TfmForm::elideHeadline() {
    const QString shown = headline_->fontMetrics().elidedText(headlineText_, Qt::ElideRight, headline_->width());
    headline_->setText(shown);
    headline_->setToolTip(shown == headlineText_ ? QString() : headlineText_);
}

void TfmForm::GetEvents() {
    int64_t first = OnTrainingsRead ? OnTrainingsRead() : 0;
    if (reopenAt_ >= 0) first = std::exchange(reopenAt_, -1);
    if (first < 0 || first >= static_cast<int64_t>(session_.tabTexts.size())) first = 0;
    fillTabs(first);
    showTraining(first, true);
}
