/*
 * Puts the entries for stepping through the trainings into a menu and settles which widget or
 * action gets their keys. An action calls step() or goToDate(), which work out a position among
 * the rows of trainings_ and ask shown_ to show it; a negative position shows nothing. The event
 * filter sits on the application and decides, before Qt looks for a shortcut, whether a key
 * belongs to the focused widget. enable() switches the actions with the rows, and the filter gives
 * no special treatment to the keys of an action that is off.
 */
#include "app/TrainingKeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/GoToDateDialog.h"
#include "app/ShownTraining.h"
#include "app/TrainingTableModel.h"

int64_t StepTarget(TStep step, int64_t shown, const std::vector<double>& starts) {
    const int64_t count = static_cast<int64_t>(starts.size());
    if (count == 0) return -1;
    // A position past the end counts as none too. Previous and Next then both lead to the first
    // tab.
    const bool none = shown < 0 || shown >= count;
    switch (step) {
    case TStep::Previous: return none ? 0 : std::max<int64_t>(shown - 1, 0);
    case TStep::Next: return none ? 0 : std::min(shown + 1, count - 1);
    case TStep::First: return 0;
    case TStep::Last: return count - 1;
    case TStep::Newest: {
        int64_t newest = 0;
        // A later start replaces the choice, an equal one does not: starts 5, 9, 9, 2 give
        // position 1.
        for (int64_t k = 1; k < count; ++k)
            if (starts[static_cast<size_t>(k)] > starts[static_cast<size_t>(newest)]) newest = k;
        return newest;
    }
    }
    return -1;
}

namespace {

QAction* addAction(QMenu* menu, const char* name, const QString& text, const QList<QKeySequence>& keys) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    return a;
}

bool editsText(const QWidget* w) {
    // Item views count as well, since they move their own selection with Home, End and the page
    // keys. A combo box counts if it is editable; on a plain one these keys change the training.
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QAbstractItemView*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

}  // namespace

// The window is the parent and deletes this object; Qt drops the event filter along with it.
TTrainingKeys::TTrainingKeys(QMenu& menu, QWidget& window, const TTrainingTableModel& trainings, TShownTraining& shown)
    : QObject(&window), window_(window), trainings_(trainings), shown_(shown) {
    Menu = &menu;
    Menu->addSeparator();
    GoToDate = addAction(Menu, "MN_GOTODATE", QStringLiteral("Gehe zu Datum …"), {QKeySequence(Qt::CTRL | Qt::Key_G)});
    Menu->addSeparator();
    QList<QKeySequence> previous = QKeySequence::keyBindings(QKeySequence::PreviousChild);
    // Named in the menu as the keys are labelled; a press matches either.
    if (!previous.isEmpty() && previous.first() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab))
        previous.prepend(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    previous << QKeySequence(Qt::Key_PageUp);
    QList<QKeySequence> next = QKeySequence::keyBindings(QKeySequence::NextChild);
    next << QKeySequence(Qt::Key_PageDown);
    PreviousTraining = addAction(Menu, "MN_PREVIOUS", QStringLiteral("Vorheriges Training"), previous);
    NextTraining = addAction(Menu, "MN_NEXT", QStringLiteral("Nächstes Training"), next);
    FirstTraining = addAction(Menu, "MN_FIRST", QStringLiteral("Erstes Training"), {QKeySequence(Qt::Key_Home)});
    LastTraining = addAction(Menu, "MN_LAST", QStringLiteral("Letztes Training"), {QKeySequence(Qt::Key_End)});
    NewestTraining =
        addAction(Menu, "MN_NEWEST", QStringLiteral("Neuestes Training"), {QKeySequence(Qt::CTRL | Qt::Key_End)});

    connect(GoToDate, &QAction::triggered, this, [this] { goToDate(); });
    connect(PreviousTraining, &QAction::triggered, this, [this] { step(TStep::Previous); });
    connect(NextTraining, &QAction::triggered, this, [this] { step(TStep::Next); });
    connect(FirstTraining, &QAction::triggered, this, [this] { step(TStep::First); });
    connect(LastTraining, &QAction::triggered, this, [this] { step(TStep::Last); });
    connect(NewestTraining, &QAction::triggered, this, [this] { step(TStep::Newest); });
    // Other trainings come as a whole.
    connect(&trainings, &QAbstractItemModel::modelReset, this, [this] { enable(); });
    // The model may have its rows already, and then no reset would come to set the actions right.
    enable();
    // On the application the filter sees the events of widgets in floating docks and of those
    // created later, without being installed on each; inWindow() then leaves out the ones that do
    // not belong here.
    qApp->installEventFilter(this);
}

void TTrainingKeys::enable() {
    const bool any = !trainings_.Rows().empty();
    for (QAction* a : {GoToDate, PreviousTraining, NextTraining, FirstTraining, LastTraining, NewestTraining})
        a->setEnabled(any);
}

void TTrainingKeys::step(TStep step) {
    std::vector<double> starts;
    for (const TTrainingRow& r : trainings_.Rows()) starts.push_back(r.start);
    const int64_t target = StepTarget(step, shown_.Index(), starts);
    if (target >= 0) shown_.Show(target);
}

void TTrainingKeys::goToDate() {
    const std::vector<TTrainingRow>& rows = trainings_.Rows();
    const int64_t shown = shown_.Index();
    const QDate shownDay = shown >= 0 && shown < static_cast<int64_t>(rows.size())
                               ? TrainingDay(rows[static_cast<size_t>(shown)])
                               : QDate();
    TGoToDateDialog dialog(rows, shownDay, &window_);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog runs an event loop of its own, so the rows are asked for again and the position
    // fits them as they are now.
    const int64_t target = NearestTraining(trainings_.Rows(), dialog.SelectedDate());
    if (target >= 0) shown_.Show(target);
}

bool TTrainingKeys::inWindow(const QObject* object) const {
    // A floating list is a window of its own, still the window's child.
    for (const QObject* o = object; o; o = o->parent())
        if (o == &window_) return true;
    return false;
}

bool TTrainingKeys::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride to the focused widget before it tries the shortcuts: if accepted,
    // the key arrives there as an ordinary press; if ignored, the shortcut can fire.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() || !inWindow(watched))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Home and End are the same keys.
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    auto bound = [&](const QAction* a) { return a->isEnabled() && a->shortcuts().contains(pressed); };
    // The page keys are tested by name because Previous and Next also hold the tab keys, which
    // even a text field has to give up further down.
    if (bound(FirstTraining) || bound(LastTraining) || (bound(PreviousTraining) && key->key() == Qt::Key_PageUp) ||
        (bound(NextTraining) && key->key() == Qt::Key_PageDown)) {
        if (!editsText(static_cast<QWidget*>(watched))) return false;
        key->accept();  // the widget's own key: no shortcut
        return true;
    }
    // A text field would keep Ctrl+End or Ctrl+Tab to itself.
    if (bound(NewestTraining) || bound(PreviousTraining) || bound(NextTraining) || bound(GoToDate)) {
        // Ignored and kept from the widget, which so gets no chance to accept it, and Qt goes on
        // to the shortcut.
        key->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
