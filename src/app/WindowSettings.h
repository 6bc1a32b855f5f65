// What the window keeps between runs: its place and docks, the database
// opened last and the five before, and per database the training shown and
// the maximum heart rate of its zones. Everything goes through the QSettings
// handed in, so that a test keeps to a file of its own.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zones/HeartRateSettings.h"

class QAction;
class QMenu;
class QSettings;
class QTemporaryDir;
class TSettingsDialog;
class TfmForm;

// Where a window saved at saved opens among the screens: there when a good
// part of it lies on one of them, else as large (within the primary screen)
// and centred on the primary screen. An empty rectangle when none was saved.
QRect PlaceSavedGeometry(const QRect& saved, const QList<QRect>& screens, const QRect& primary);

// Where the window keeps its settings unless told otherwise: the user's
// configuration folder, as QSettings names it for the program.
QString DefaultSettingsFile();

class TWindowSettings : public QObject {
    Q_OBJECT
public:
    // Puts the window back where it was at once, before it is shown; adds
    // "Zuletzt geöffnet" and "Einstellungen …" to its menu "Datei".
    TWindowSettings(TfmForm& form, std::unique_ptr<QSettings> settings);
    // The settings in the INI file at path, read and written only while it is
    // a regular file or none yet. Anything else there (a FIFO would block the
    // window, a device never end, a folder, a link to one of them) is left
    // alone: the run starts with the defaults, keeps its settings for itself
    // and says so once, through Notify.
    TWindowSettings(TfmForm& form, const QString& path);
    ~TWindowSettings() override;

    static constexpr int kRecentFiles = 5;

    // The databases opened last, the latest first, as full paths.
    QStringList RecentFiles() const;
    // The own maximum heart rate for a database, 0 for the profile's.
    int32_t HRMaxFor(const QString& database) const;
    // The rows of heart rates by date for a database; a row stored amiss is left out.
    std::vector<THeartRateRow> HeartRateRowsFor(const QString& database) const;
    // Shows "Einstellungen" for the database loaded and applies what is confirmed.
    void ShowSettingsDialog();
    // The window's place and docks; done when it closes.
    void SaveWindow();

    // Runs the dialog; true when confirmed. A test answers it instead of a person.
    std::function<bool(TSettingsDialog&)> ExecuteDialog;
    // Shows a notice once the window runs; a message box unless a test answers it.
    std::function<void(const QString&)> Notify;

    QMenu* RecentMenu() const { return recent_; }
    QAction* SettingsAction() const { return settingsAction_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Store;
    static Store storeAt(const QString& path);
    TWindowSettings(TfmForm& form, Store store);
    void restoreWindow();
    void databaseLoaded();
    void trainingShown(int64_t index);
    int64_t trainingToShow();
    void fillRecentMenu();
    QString group(const QString& database) const;  // the settings group of a database
    QString loadedDatabase() const;                // full path of the database shown, or empty

    TfmForm& form_;
    std::unique_ptr<QTemporaryDir> ownFolder_;  // holds the run's own settings when the file cannot be used
    std::unique_ptr<QSettings> settings_;
    QMenu* recent_;
    QAction* settingsAction_;
};
