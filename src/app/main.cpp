// Program entry: the application object, then the window with its data module.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <memory>

#include "app/TfmForm.h"
#include "app/Translation.h"
#include "app/WindowSettings.h"
#include "cleanup/Cleanup.h"
#include "base/DateSettings.h"
#include "data/Snapshot.h"

int main(int argc, char** argv) {
    // The private copy of a database goes on every way out: SIGTERM and the
    // other interrupts here, the data module's destructor on a normal end.
    cleanup::InstallSignalHandlers();
    snapshot::RemoveStale();
    // What the map's web view asks for before the application starts; it costs nothing else.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CorvelaReader"));
    QApplication::setOrganizationName(QStringLiteral("CorvelaReader"));
    QApplication::setOrganizationDomain(QStringLiteral("corvelareader.org"));
    InstallQtGerman(app);

    QStringList args = QApplication::arguments().mid(1);
#ifdef Q_OS_MACOS
    // Older Finders add a process serial number; it names no database.
    if (!args.isEmpty() && args.first().startsWith(QLatin1String("-psn_"))) args.removeFirst();
#endif
    // "--screenshot FILE DB": load DB, save a picture of the window, quit.
    QString screenshot;
    if (args.size() >= 2 && args.first() == QLatin1String("--screenshot")) {
        screenshot = args.at(1);
        args = args.mid(2);
    }

    int rc = 0;
    {
        // Local times are reckoned with the offset as it is at start-up, for the whole run.
        TfmForm form(args, QApplication::applicationFilePath(), TDateSettings::System());
        // A picture for a script shows the window as built, whatever the user's settings hold.
        std::unique_ptr<TWindowSettings> settings;
        if (screenshot.isEmpty()) settings = std::make_unique<TWindowSettings>(form, DefaultSettingsFile());
        form.show();
        if (screenshot.isEmpty()) {
            rc = QApplication::exec();
        } else {
            form.FormActivate();
            QApplication::processEvents();
            rc = form.grab().save(screenshot) ? 0 : 1;
        }
    }
    return rc;
}
