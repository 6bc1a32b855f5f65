/*
 * Keeps what the program remembers between runs in one INI store: window place and docks, recent
 * databases, and per database the last training shown and the heart rate settings. The constructor
 * picks the store, adds its entries to the form's file menu, hooks itself into the form and
 * restores the window last. From then on the form drives it: a load updates the recent list, a
 * shown training is noted by its start time, and closing or quitting saves the window. Values
 * belonging to one database sit under a key prefix derived from its absolute path, so an empty
 * path means that nothing is stored or looked up.
 */
#include "app/WindowSettings.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "app/OverviewView.h"
#include "app/SettingsDialog.h"
#include "app/ShownTraining.h"
#include "app/TfmForm.h"
#include "app/TfmFormCommon.h"
#include "base/DayInput.h"

namespace {
const QString kGeometry = QStringLiteral("window/geometry");  // frame top left, client size
const QString kMaximized = QStringLiteral("window/maximized");
const QString kDocks = QStringLiteral("window/docks");
const QString kOverviewBy = QStringLiteral("window/overviewBy");
const QString kLastDatabase = QStringLiteral("lastDatabase");
const QString kRecentKey = QStringLiteral("recentFiles");

// Less of a window than this on a screen cannot be grasped there.
constexpr int kGraspWidth = 120;
constexpr int kGraspHeight = 60;

// These words are what the settings hold, and restoreWindow compares against them; changing one
// makes a stored choice unrecognised.
const char* kindName(TPeriodKind kind) {
    switch (kind) {
    case TPeriodKind::Week: return "week";
    case TPeriodKind::Month: return "month";
    case TPeriodKind::Year: break;
    }
    return "year";
}
}  // namespace

// Returns the saved rectangle unchanged if one screen shows enough of it, else its size centred on
// the primary screen. An empty result means there is no usable place: nothing was saved, or the
// primary rectangle is empty too.
QRect PlaceSavedGeometry(const QRect& saved, const QList<QRect>& screens, const QRect& primary) {
    if (!saved.isValid() || saved.isEmpty()) return {};
    for (const QRect& screen : screens) {
        const QRect on = saved.intersected(screen);
        // The limits shrink to the window's own size, so a window smaller than them must lie
        // wholly on one screen. A window 1000 wide at x 1900 on a screen 1920 wide shows only 20
        // and fails.
        if (on.width() >= std::min(saved.width(), kGraspWidth) && on.height() >= std::min(saved.height(), kGraspHeight))
            return saved;
    }
    // The screen it stood on is gone.
    const QSize size = saved.size().boundedTo(primary.size());
    // A size of 1000 by 700 on a primary screen of 1920 by 1080 at the origin lands at 460, 190.
    // The size was cut to the screen first, so the margins cannot turn negative.
    return {primary.x() + (primary.width() - size.width()) / 2, primary.y() + (primary.height() - size.height()) / 2,
            size.width(), size.height()};
}

// Built from the application's organisation and program names, so both must be set before this is
// called.
QString DefaultSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral(".conf");
}

namespace {
// A regular file, or nothing at all yet (a link that leads nowhere is something).
bool usableSettingsFile(const QString& path) {
    // QFileInfo follows links, so a link to a file counts as a file. A folder fails both halves:
    // it exists but is no file.
    const QFileInfo info(path);
    return info.isFile() || (!info.exists() && !info.isSymLink());
}
}  // namespace

// The folder is set only when the wanted path could not be used. It must live as long as the
// settings, whose file lies inside it and goes when the folder is deleted.
struct TWindowSettings::Store {
    std::unique_ptr<QTemporaryDir> ownFolder;
    std::unique_ptr<QSettings> settings;
};

TWindowSettings::Store TWindowSettings::storeAt(const QString& path) {
    Store store;
    if (usableSettingsFile(path)) {
        store.settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    } else {
        // QTemporaryDir removes itself with its content, so settings changed in this run work
        // until the end and are then gone.
        store.ownFolder = std::make_unique<QTemporaryDir>();
        store.settings = std::make_unique<QSettings>(store.ownFolder->filePath(QStringLiteral("settings.ini")),
                                                     QSettings::IniFormat);
    }
    return store;
}

// A folder of its own is the sign that storeAt turned the path down; only then is there something
// to tell the user.
TWindowSettings::TWindowSettings(TfmForm& form, const QString& path) : TWindowSettings(form, storeAt(path)) {
    if (!ownFolder_) return;
    const QString text = QStringLiteral(
                             "Die Einstellungen in %1 sind keine Datei; das Programm startet mit den "
                             "Grundeinstellungen und speichert keine.")
                             .arg(path);
    // Once the window runs, so that it shows above it.
    QTimer::singleShot(0, this, [this, text] {
        // Looked at when the timer fires, not when it is set, so Notify can still be assigned
        // after construction.
        if (Notify)
            Notify(text);
        else
            QMessageBox::warning(&form_, form::kCaption, text);
    });
}

// For a store the caller has already opened: no folder, hence no message about the path.
TWindowSettings::TWindowSettings(TfmForm& form, std::unique_ptr<QSettings> settings)
    : TWindowSettings(form, Store{nullptr, std::move(settings)}) {}

// Both public ways in end here. The form must already have its MM_FILE menu, because the new
// entries are placed relative to what it holds.
TWindowSettings::TWindowSettings(TfmForm& form, Store store)
    : form_(form), ownFolder_(std::move(store.ownFolder)), settings_(std::move(store.settings)) {
    auto* file = form_.findChild<QMenu*>(QStringLiteral("MM_FILE"));
    QAction* open = form_.findChild<QAction*>(QStringLiteral("MN_FILE"));
    const QList<QAction*> entries = file->actions();
    const qsizetype at = entries.indexOf(open);
    // The entry after "open", so that inserting before it puts the new ones right below "open".
    // Null, when "open" is last or not found, makes Qt append them at the end of the menu.
    QAction* before = at >= 0 && at + 1 < entries.size() ? entries[at + 1] : nullptr;

    recent_ = new QMenu(QStringLiteral("Zuletzt geöffnet"), file);
    recent_->setObjectName(QStringLiteral("RecentMenu"));
    file->insertMenu(before, recent_);
    file->insertSeparator(before);
    settingsAction_ = new QAction(QStringLiteral("Einstellungen …"), file);
    settingsAction_->setObjectName(QStringLiteral("MN_SETTINGS"));
    settingsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settingsAction_->setMenuRole(QAction::PreferencesRole);
    // A database may be open before this object exists; later loads set the state again in
    // databaseLoaded.
    settingsAction_->setEnabled(form_.CurrentSession().IsOpen());
    file->insertAction(before, settingsAction_);
    connect(settingsAction_, &QAction::triggered, this, &TWindowSettings::ShowSettingsDialog);
    connect(recent_, &QMenu::aboutToShow, this, &TWindowSettings::fillRecentMenu);
    // Needed besides aboutToShow: filling also enables or disables the submenu, and a disabled one
    // is not opened, so it would not refill itself.
    fillRecentMenu();

    // Another training journal than the user's own, as --journal names one for the tool.
    const QString journal = settings_->value(QStringLiteral("journalFile")).toString();
    if (!journal.isEmpty()) form_.Shown().SetJournalPath(QFile::encodeName(journal).toStdString());
    // This hook and the next capture this object, which is why the destructor has to clear them.
    form_.LastDatabase = [this] { return settings_->value(kLastDatabase).toString(); };
    form_.OnTrainingsRead = [this] { return trainingToShow(); };
    connect(&form_, &TfmForm::databaseLoaded, this, &TWindowSettings::databaseLoaded);
    connect(&form_, &TfmForm::trainingShown, this, &TWindowSettings::trainingShown);
    form_.installEventFilter(this);
    // A quit that closes no window first (the application menu's on macOS).
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TWindowSettings::SaveWindow);
    restoreWindow();
}

// The form outlives this object: its hooks must not call into it any more, and the menu entries,
// which the file menu would otherwise keep, go with it.
TWindowSettings::~TWindowSettings() {
    form_.LastDatabase = nullptr;
    form_.OnTrainingsRead = nullptr;
    delete recent_;
    delete settingsAction_;
}

// Only listens: the event is passed on, so the form still decides about closing.
bool TWindowSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && event->type() == QEvent::Close) SaveWindow();
    return QObject::eventFilter(watched, event);
}

// The normal place comes first and the maximised state on top of it, so that leaving the maximised
// state has a sensible size to return to.
void TWindowSettings::restoreWindow() {
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen an empty rectangle goes in; a saved place on no screen then comes
    // back empty and the form chooses its own below.
    const QRect placed = PlaceSavedGeometry(settings_->value(kGeometry).toRect(), screens,
                                            primary ? primary->availableGeometry() : QRect());
    if (!placed.isEmpty()) {
        form_.resize(placed.size());
        form_.move(placed.topLeft());
    } else {
        form_.OpenForScreen();
    }
    if (settings_->value(kMaximized).toString() == QLatin1String("true"))
        form_.setWindowState(form_.windowState() | Qt::WindowMaximized);
    // The docks as they were; a state that does not fit them changes nothing.
    form_.restoreState(settings_->value(kDocks).toByteArray());
    if (auto* overview = form_.findChild<TOverviewDock*>(QStringLiteral("OverviewDock"))) {
        // A missing or unknown text matches none of the three kinds and leaves the dock's kind as
        // it is.
        const QString by = settings_->value(kOverviewBy).toString();
        for (TPeriodKind kind : {TPeriodKind::Week, TPeriodKind::Month, TPeriodKind::Year})
            if (by == QLatin1String(kindName(kind))) overview->SetKind(kind);
    }
}

// Can run twice in one exit, on the close and on aboutToQuit; the second run just writes the
// current state again.
void TWindowSettings::SaveWindow() {
    // A maximised window keeps the place it had before, for when it is made normal again.
    if (!(form_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        settings_->setValue(kGeometry, QRect(form_.pos(), form_.size()));
    settings_->setValue(kMaximized, form_.isMaximized());
    settings_->setValue(kDocks, form_.saveState());
    if (const auto* overview = form_.findChild<TOverviewDock*>(QStringLiteral("OverviewDock")))
        settings_->setValue(kOverviewBy, QString::fromLatin1(kindName(overview->Kind())));
    settings_->sync();
}

// Made absolute so that one file gets the same keys whatever the working directory. Links are not
// resolved, so a file opened through a link counts as a separate database.
QString TWindowSettings::loadedDatabase() const {
    if (!form_.CurrentSession().IsOpen() || form_.CurrentSession().path.empty()) return {};
    return QFileInfo(QString::fromStdString(form_.CurrentSession().path)).absoluteFilePath();
}

// The prefix reads "databases/", 16 hex digits, "/". Any change to how it is made cuts every
// database off from its stored values.
QString TWindowSettings::group(const QString& database) const {
    // Paths hold the separators of settings keys; a digest of one does not.
    const QByteArray id = QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("databases/") + QString::fromLatin1(id) + QLatin1Char('/');
}

// Newest first. Empty texts, repeats and anything beyond kRecentFiles are dropped on reading, so a
// file edited by hand does no harm.
QStringList TWindowSettings::RecentFiles() const {
    QStringList files;
    for (const QString& f : settings_->value(kRecentKey).toStringList())
        if (!f.isEmpty() && !files.contains(f) && files.size() < kRecentFiles) files << f;
    return files;
}

// 0 stands for no value of its own: the key is absent, is no number, or fails the same check the
// dialog uses.
int32_t TWindowSettings::HRMaxFor(const QString& database) const {
    bool ok = false;
    const int v = settings_->value(group(database) + QStringLiteral("hrMax")).toInt(&ok);
    return ok && TSettingsDialog::HRMaxError(v).isEmpty() ? v : 0;
}

// Stored as "YYYY-MM-DD max rest", one text per row.
std::vector<THeartRateRow> TWindowSettings::HeartRateRowsFor(const QString& database) const {
    std::vector<THeartRateRow> rows;
    const QStringList texts = settings_->value(group(database) + QStringLiteral("heartRateRows")).toStringList();
    for (const QString& text : texts) {
        // Doubled spaces do no harm. A text without exactly three parts is skipped alone, and the
        // other rows still count.
        const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 3) continue;
        bool maxOk = false, restOk = false;
        const THeartRateRow r{DayFromText(parts[0].toStdString()), parts[1].toInt(&maxOk), parts[2].toInt(&restOk)};
        // The rest value must lie strictly below the maximum: a row with 150 for both is dropped.
        if (r.from.IsValid() && maxOk && restOk && IsHRMaxSetting(r.max) && IsHRRestSetting(r.rest) && r.rest < r.max)
            rows.push_back(r);
    }
    return rows;
}

void TWindowSettings::databaseLoaded() {
    settingsAction_->setEnabled(form_.CurrentSession().IsOpen());
    const QString db = loadedDatabase();
    if (!db.isEmpty()) {
        QStringList files = RecentFiles();
        // Removing before prepending moves a known file up instead of listing it twice: with A, B,
        // C stored, loading C gives C, A, B. The cut to kRecentFiles then drops the oldest.
        files.removeAll(db);
        files.prepend(db);
        settings_->setValue(kRecentKey, QStringList(files.mid(0, kRecentFiles)));
        settings_->setValue(kLastDatabase, db);
        settings_->setValue(group(db) + QStringLiteral("path"), db);
        settings_->sync();
    }
    fillRecentMenu();
}

// The start time is stored, not the index, since trainingToShow looks it up in a list that may
// have changed. An index outside the list, such as -1, leaves the remembered one alone.
void TWindowSettings::trainingShown(int64_t index) {
    const QString db = loadedDatabase();
    const std::vector<TTimeSpan>& spans = form_.CurrentSession().spans;
    if (db.isEmpty() || index < 0 || index >= static_cast<int64_t>(spans.size())) return;
    settings_->setValue(group(db) + QStringLiteral("trainingStart"),
                        static_cast<qlonglong>(spans[static_cast<size_t>(index)].from));
}

// Called by the form once trainings are read. It also hands over the database's heart rate
// settings, and does so even without a database, so that those of the one before do not linger.
int64_t TWindowSettings::trainingToShow() {
    const QString db = loadedDatabase();
    form_.SetHeartRateRows(db.isEmpty() ? std::vector<THeartRateRow>() : HeartRateRowsFor(db));
    form_.SetHRMaxOverride(db.isEmpty() ? 0 : HRMaxFor(db));
    const std::vector<TTimeSpan>& spans = form_.CurrentSession().spans;
    // Nothing remembered: the latest training, the one a user has just recorded.
    int64_t newest = 0;
    // The list need not be sorted: starts 100, 300, 200 give index 1. Of equal starts the first
    // wins, and an empty list gives 0.
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].from > spans[static_cast<size_t>(newest)].from) newest = static_cast<int64_t>(k);
    if (db.isEmpty()) return newest;
    bool ok = false;
    // A missing key converts with ok false, which tells "nothing remembered" apart from a stored
    // start of 0.
    const qlonglong start = settings_->value(group(db) + QStringLiteral("trainingStart")).toLongLong(&ok);
    if (!ok) return newest;
    // By its start: the file may have gained or lost trainings since.
    for (size_t k = 0; k < spans.size(); ++k)
        if (spans[k].from == start) return static_cast<int64_t>(k);
    return newest;
}

// Runs again before each showing, so whether the files exist is checked afresh. Clearing also
// deletes the old actions, which the menu owns.
void TWindowSettings::fillRecentMenu() {
    recent_->clear();
    const QStringList files = RecentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        // The number becomes the access key, and an ampersand in the path is doubled to be shown
        // as such. The path is filled in last, so a "%1" within it is not taken for a placeholder.
        QString text =
            QStringLiteral("&%1 %2").arg(i + 1).arg(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // A file moved or deleted since stays in the list, but cannot be chosen.
        const bool there = QFileInfo(path).isFile();
        if (!there) text += QStringLiteral(" (nicht gefunden)");
        QAction* a = recent_->addAction(text);
        a->setData(path);
        a->setEnabled(there);
        connect(a, &QAction::triggered, this, [this, path] { form_.FormDropFiles({path}); });
    }
    recent_->setEnabled(!files.isEmpty());
}

// Without a database there is no key to store under, so no dialog opens. ExecuteDialog, when set,
// stands in for the modal run; a cancelled dialog changes nothing.
void TWindowSettings::ShowSettingsDialog() {
    const QString db = loadedDatabase();
    if (db.isEmpty()) return;
    TSettingsDialog dialog(form_.Shown(), &form_);
    if (!(ExecuteDialog ? ExecuteDialog(dialog) : dialog.exec() == QDialog::Accepted)) return;
    const int32_t hrMax = dialog.HRMax();
    // No value is stored as no key at all, which HRMaxFor reads back as 0.
    if (hrMax > 0)
        settings_->setValue(group(db) + QStringLiteral("hrMax"), hrMax);
    else
        settings_->remove(group(db) + QStringLiteral("hrMax"));
    QStringList rows;
    // Written as the three parts, parted by single spaces, that HeartRateRowsFor splits again; the
    // two must change together.
    const THeartRateSettings dated(dialog.Rows());
    for (const THeartRateRow& r : dated.Rows())
        rows << QStringLiteral("%1 %2 %3").arg(QString::fromStdString(DayText(r.from))).arg(r.max).arg(r.rest);
    if (rows.isEmpty())
        settings_->remove(group(db) + QStringLiteral("heartRateRows"));
    else
        settings_->setValue(group(db) + QStringLiteral("heartRateRows"), rows);
    settings_->sync();
    // The form takes the new values at once, rows before the maximum as in trainingToShow, without
    // the database being loaded again.
    form_.SetHeartRateRows(dialog.Rows());
    form_.SetHRMaxOverride(hrMax);
}
