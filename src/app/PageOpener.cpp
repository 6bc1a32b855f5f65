#include "app/PageOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/ErrorTexts.h"

extern char** environ;

namespace {
// The last lines of the opener's error output that say something: xdg-open tries
// a dozen browsers and reports each one that is missing; a browser's log lines
// carry a bracketed prefix of process and source.
QString ErrorLines(int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) return {};
    const off_t tail = 16 * 1024;
    const off_t from = st.st_size > tail ? st.st_size - tail : 0;
    QByteArray bytes(static_cast<qsizetype>(st.st_size - from), '\0');
    const ssize_t n = pread(fd, bytes.data(), static_cast<size_t>(bytes.size()), from);
    if (n <= 0) return {};
    bytes.truncate(n);
    static const QRegularExpression logPrefix(QStringLiteral("^\\[[^\\]]*\\]\\s*"));
    QStringList lines;
    for (QString line : QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'))) {
        line = line.trimmed().remove(logPrefix);
        if (line.isEmpty() || line.endsWith(QLatin1String(": not found"))) continue;
        lines.removeAll(line);
        lines << (line.size() > 300 ? line.left(300) + QStringLiteral("…") : line);
    }
    return lines.mid(qMax(0, lines.size() - 4)).join(QLatin1Char('\n'));
}

QString Ending(const QString& program, int status) {
    if (WIFSIGNALED(status))
        return QStringLiteral("%1 wurde durch Signal %2 beendet.").arg(program).arg(WTERMSIG(status));
    return QStringLiteral("%1 endete mit dem Status %2.").arg(program).arg(WEXITSTATUS(status));
}
}  // namespace

TPageOpener::TPageOpener(QObject* parent) : QObject(parent) {
#ifdef Q_OS_MACOS
    Command = {QStringLiteral("open"), QStringLiteral("-a"), QStringLiteral("Safari")};
#else
    Command = {QStringLiteral("xdg-open")};
#endif
}

QString TPageOpener::Open(const QString& fileName) {
    if (Command.isEmpty()) return QStringLiteral("Kein Programm zum Öffnen festgelegt.");
    std::vector<QByteArray> args;
    for (const QString& a : Command) args.push_back(QFile::encodeName(a));
    args.push_back(QFile::encodeName(fileName));
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The error output goes to a file unlinked at once, not to a pipe: a browser
    // that lives on after the watch would be stopped by a pipe nobody reads.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/corvela-open-XXXXXX"));
    const int errorFd = mkstemp(pattern.data());
    if (errorFd >= 0) {
        unlink(pattern.constData());
        fcntl(errorFd, F_SETFD, FD_CLOEXEC);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A process group of its own: a Ctrl-C meant for this program leaves the browser.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        if (errorFd >= 0) close(errorFd);
        // Without the opener the desktop may still know a way (a sandbox's portal).
        if (err == ENOENT && QDesktopServices::openUrl(QUrl::fromLocalFile(fileName))) return {};
        return QStringLiteral("%1 kann nicht gestartet werden: %2")
            .arg(Command.first(),
                 err == ENOENT ? QStringLiteral("nicht gefunden") : QString::fromStdString(ErrnoText(err)));
    }
    watch(pid, errorFd, fileName);
    return {};
}

void TPageOpener::watch(long pid, int errorFd, const QString& fileName) {
    auto* timer = new QTimer(this);
    timer->setInterval(100);
    QElapsedTimer started;
    started.start();
    const QString program = Command.first();
    connect(timer, &QTimer::timeout, this, [=, this]() mutable {
        int status = 0;
        const pid_t done = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
        const bool inTime = started.elapsed() <= WatchMs;
        if (done == 0) {
            // Still running: past the watch only reaped, once a second.
            if (!inTime && timer->interval() < 1000) {
                timer->setInterval(1000);
                if (errorFd >= 0) close(errorFd);
                errorFd = -1;
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        const bool failed = done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (failed && inTime && Failed) {
            const QString lines = ErrorLines(errorFd);
            Failed(fileName, Ending(program, status) + (lines.isEmpty() ? QString() : QLatin1Char('\n') + lines));
        }
        if (errorFd >= 0) close(errorFd);
    });
    timer->start();
}
