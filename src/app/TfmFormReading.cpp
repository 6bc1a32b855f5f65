// Reads that may take a private copy of the database run off the window's
// thread: a copy of a large file takes long, and the window must go on
// painting and answering meanwhile.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "app/TfmForm.h"
#include "app/TfmFormCommon.h"
#include "base/Errors.h"
#include "data/Snapshot.h"

namespace {

// What the reading thread and the window share.
struct ReadState {
    std::mutex mutex;
    std::condition_variable changed;
    bool copying = false;  // a copy has begun
    bool done = false;
    std::exception_ptr failure;
    std::atomic<uint64_t> copied{0}, toCopy{0};
    std::atomic<bool> cancel{false};
};

// Keeps user input from everything but the progress dialog while a read runs,
// so that nothing else starts a read meanwhile; closing the window cancels.
class HoldInput : public QObject {
public:
    HoldInput(QWidget* window, ReadState& state) : window_(window), state_(state) { qApp->installEventFilter(this); }
    ~HoldInput() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> allowed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Close:
            if (watched != window_) return false;
            state_.cancel = true;
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop: {
            const auto* w = qobject_cast<QWidget*>(watched);
            if (w && allowed && (w == allowed || allowed->isAncestorOf(w))) return false;
            return w != nullptr;
        }
        default: return false;
        }
    }

private:
    QWidget* window_;
    ReadState& state_;
};

// A copy shorter than this shows no dialog.
constexpr int kDialogAfterMs = 300;
// A read shorter than this shows nothing and holds the window meanwhile.
constexpr int kBusyAfterMs = 200;
constexpr int kPollMs = 100;

}  // namespace

void TfmForm::readOffThread(const std::function<void()>& read, const QString& busyText) {
    auto state = std::make_shared<ReadState>();
    QEventLoop loop;
    const std::function<void()> step = OnCopyStep;
    std::thread reader([state, &read, &loop, step] {
        {
            const snapshot::WatchCopies watch([&state, &step](uint64_t done, uint64_t total) {
                state->copied = done;
                state->toCopy = total;
                {
                    const std::lock_guard<std::mutex> lock(state->mutex);
                    if (!state->copying) {
                        state->copying = true;
                        state->changed.notify_all();
                    }
                }
                if (step) step();
                return !state->cancel;
            });
            try {
                read();
            } catch (...) {
                state->failure = std::current_exception();
            }
        }
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->changed.notify_all();
        // Posted: the loop lives until this thread is joined.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    const auto join = qScopeGuard([&reader] {
        if (reader.joinable()) reader.join();
    });
    {
        // Most reads take no copy and are done before anything would be drawn.
        std::unique_lock<std::mutex> lock(state->mutex);
        state->changed.wait_for(lock, std::chrono::milliseconds(kBusyAfterMs),
                                [&state] { return state->copying || state->done; });
        if (state->done) {
            lock.unlock();
            reader.join();
            if (state->failure) std::rethrow_exception(state->failure);
            return;
        }
    }
    reading_ = true;
    // A long read shows that the window works: the busy bar, and what it does.
    const QString statusBefore = SimpleText();
    if (!busyText.isEmpty()) SetSimpleText(busyText);
    busy_->show();
    placeStatus();
    const auto notReading = qScopeGuard([this, &busyText, &statusBefore] {
        reading_ = false;
        busy_->hide();
        placeStatus();
        if (!busyText.isEmpty() && SimpleText() == busyText) SetSimpleText(statusBefore);
    });
    HoldInput hold(this, *state);
    QProgressDialog progress(QStringLiteral("Kopie der Datenbank …"), QStringLiteral("Abbrechen"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("CopyProgress"));
    progress.setWindowTitle(form::kCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(std::numeric_limits<int>::max());  // shown by the timer below
    hold.allowed = &progress;
    connect(&progress, &QProgressDialog::canceled, &progress, [&state, &progress] {
        state->cancel = true;
        progress.setLabelText(QStringLiteral("Die Kopie der Datenbank wird abgebrochen …"));
    });
    // The busy cursor would hide that the dialog's button works.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The copy's dialog, once a copy has run for a while.
    QTimer showLater;
    showLater.setSingleShot(true);
    connect(&showLater, &QTimer::timeout, &progress, [&progress] { progress.show(); });
    QTimer poll;
    connect(&poll, &QTimer::timeout, &progress, [&state, &progress, &showLater] {
        if (!showLater.isActive() && !progress.isVisible()) {
            const std::lock_guard<std::mutex> lock(state->mutex);
            if (state->copying) showLater.start(kDialogAfterMs);
        }
        const uint64_t total = state->toCopy;
        if (total > 0 && !state->cancel) progress.setValue(static_cast<int>(state->copied * 1000 / total));
    });
    poll.start(kPollMs);
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->copying) showLater.start(kDialogAfterMs);
    }
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(state->mutex);
            if (state->done) break;
        }
        loop.exec();
        // Left without the reader's word: the application is quitting.
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->done) {
            state->cancel = true;
            break;
        }
    }
    progress.hide();
    reader.join();
    if (state->failure) std::rethrow_exception(state->failure);
}
