// The docks beside the figures and what they share: the training shown, for
// which the window says what it has done and takes the docks' requests, and
// the model of the trainings, which it keeps in step with its session.
#include <QDockWidget>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <vector>

#include "app/OverviewView.h"
#include "app/RecordsView.h"
#include "app/ShownTraining.h"
#include "app/TfmForm.h"
#include "app/TrainingKeys.h"
#include "app/TrainingList.h"
#include "app/TrainingTable.h"
#include "app/TrendView.h"

namespace {
constexpr int kClientMin = 700;  // below this the figures take more rows than the chart can spare
}  // namespace

void TfmForm::buildDocks() {
    shownTraining_ = new TShownTraining(session_, this);
    // Connected before anyone else can: the docks see the window's state first.
    connect(this, &TfmForm::databaseLoaded, shownTraining_, [this] { shownTraining_->SetLoaded(shownIndex_); });
    connect(this, &TfmForm::trainingShown, shownTraining_, &TShownTraining::SetShown);
    connect(this, &TfmForm::hrMaxChanged, shownTraining_, &TShownTraining::SetHRMax);
    connect(shownTraining_, &TShownTraining::showRequested, this, &TfmForm::SelectTraining);

    // Read once per load, for every dock that shows the trainings.
    trainings_ = new TTrainingTableModel(this);
    connect(shownTraining_, &TShownTraining::databaseLoaded, trainings_,
            [this] { trainings_->SetRows(SessionRows(session_)); });
    // The zone bars follow the maximum in force, as the figures and the overview do.
    connect(shownTraining_, &TShownTraining::settingsChanged, trainings_,
            [this] { trainings_->SetRows(SessionRows(session_)); });
    // The GPS flags the session has learnt since (its index is built by the first selection).
    connect(shownTraining_, &TShownTraining::trainingShown, trainings_, [this] {
        const std::vector<int> gps = SessionGps(session_);
        const std::vector<TTrainingRow>& rows = trainings_->Rows();
        if (gps.size() != rows.size()) return;
        for (size_t k = 0; k < rows.size(); ++k)
            if (gps[k] != rows[k].gps) return trainings_->SetGps(gps);
    });

    QDockWidget* listDock = addTrainingList();
    QAction* showList = listDock->toggleViewAction();
    showList->setObjectName(QStringLiteral("MN_LIST"));
    ViewMenu()->addAction(showList);
    new TTrainingKeys(*ViewMenu(), *this, *trainings_, *shownTraining_);

    auto* overview = new TOverviewDock(*shownTraining_, this);
    addDockWidget(Qt::BottomDockWidgetArea, overview);
    overview->hide();
    // Beside the list's switch.
    QMenu* menu = ViewMenu();
    const QList<QAction*> entries = menu->actions();
    const qsizetype at = entries.indexOf(showList) + 1;
    if (at > 0 && at < entries.size())
        menu->insertAction(entries[at], overview->toggleViewAction());
    else
        menu->addAction(overview->toggleViewAction());
    // "Verlauf" below, "Bestwerte" at the right, each hidden until the user opens it, after the overview's switch.
    auto* trend = new TTrendDock(*shownTraining_, this);
    addDockWidget(Qt::BottomDockWidgetArea, trend);
    trend->hide();
    auto* records = new TRecordsDock(*shownTraining_, this);
    addDockWidget(Qt::RightDockWidgetArea, records);
    records->hide();
    // Each right after the overview's switch: "Verlauf", then "Bestwerte".
    for (QAction* a : {records->toggleViewAction(), trend->toggleViewAction()}) {
        const QList<QAction*> now = menu->actions();
        const qsizetype pos = now.indexOf(overview->toggleViewAction()) + 1;
        if (pos > 0 && pos < now.size())
            menu->insertAction(now[pos], a);
        else
            menu->addAction(a);
    }
    // The period chosen is the list's filter by now: the list comes into view.
    connect(overview, &TOverviewDock::periodActivated, listDock, [listDock] {
        listDock->show();
        listDock->raise();
    });
}

// The list in a dock "Trainings" on the window's left, the window widened for
// it where the screen has room.
QDockWidget* TfmForm::addTrainingList() {
    auto* dock = new QDockWidget(QStringLiteral("Trainings"), this);
    dock->setObjectName(QStringLiteral("TrainingListDock"));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* list = new TTrainingList(*trainings_, *shownTraining_, dock);
    dock->setWidget(list);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    // The client area keeps the width it had without the list.
    const int clientWidth = width();
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const QScreen* s = screen();
    const TDockedWidths widths = DockedWidths(clientWidth, separator, list->PreferredWidth(), list->minimumWidth(),
                                              s ? s->availableGeometry().width() : 0, kClientMin);
    resize(widths.window, height());
    if (widths.dock > 0)
        resizeDocks({dock}, {widths.dock}, Qt::Horizontal);
    else
        dock->hide();
    // Laid out now, so that what is drawn before the window shows has its width.
    layout()->activate();
    // The dock's own margins are known only now; they come off the list, not the client area.
    const int short_ = clientWidth - centralWidget()->width();
    if (widths.dock > 0 && short_ > 0) {
        resizeDocks({dock}, {widths.dock - short_}, Qt::Horizontal);
        layout()->activate();
    }
    return dock;
}
