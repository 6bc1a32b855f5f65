/*
 * Decides when a dock reads the session again: a load or a change of settings marks it stale, and
 * Refresh() calls the derived class's Read() unless the dock is hidden.
 */
#include "app/SessionDock.h"

#include <QMetaObject>

#include "app/ShownTraining.h"

TSessionDock::TSessionDock(const QString& title, TShownTraining& shown, QWidget* parent)
    : QDockWidget(title, parent), shown_(shown) {
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && stale_) Refresh();
    });
    connect(&shown_, &TShownTraining::databaseLoaded, this, [this] {
        stale_ = true;
        Refresh();
    });
    // A load sets the maximum before it shows a training: one reading after it is enough.
    connect(&shown_, &TShownTraining::settingsChanged, this, [this] {
        stale_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Several changes in a row queue several calls; the first reading clears stale_
                // and the others do nothing.
                if (stale_) Refresh();
            },
            Qt::QueuedConnection);
    });
}

void TSessionDock::Refresh() {
    // Leaves stale_ as it is, so a pending reading is made up for on the next showing.
    if (isHidden()) return;
    stale_ = false;
    Read();
}
