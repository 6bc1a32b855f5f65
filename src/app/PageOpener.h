// Hands a page to the desktop's browser without waiting for it, and reports an
// opener that fails soon after its start: no browser at all, or one that
// refuses to run (as root, say). What the opener wrote to its error output
// names the reason.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TPageOpener : public QObject {
    Q_OBJECT
public:
    explicit TPageOpener(QObject* parent = nullptr);

    // The opener and its leading arguments; the page's path goes last.
    // "open -a Safari" on macOS, "xdg-open" elsewhere.
    QStringList Command;
    // How long after its start a failing opener is reported; after that it is
    // only reaped, for a browser it waits on may end any way it likes.
    int WatchMs = 15000;
    // Called with the page's path and the reason when the opener fails in time.
    std::function<void(const QString& fileName, const QString& reason)> Failed;

    // Starts the opener: why it cannot be started, or an empty text.
    QString Open(const QString& fileName);

private:
    void watch(long pid, int errorFd, const QString& fileName);
};
