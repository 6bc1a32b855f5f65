// The chart worked with: its switches in the menu "Ansicht" and its context
// menu, the figures of a marked range and the laps in docks on the right.
#include <QActionGroup>
#include <QDockWidget>
#include <QMenu>

#include "app/ChartPanels.h"
#include "app/TfmForm.h"

namespace {

// Adding the action to the group makes the choices exclusive, as a QActionGroup is by default:
// checking one unchecks the one before. The caller connects the returned action itself.
QAction* choice(QMenu* menu, QActionGroup* group, const QString& text, const char* name, bool checked) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(checked);
    group->addAction(a);
    return a;
}

}  // namespace

// Called near the end of buildDocks, after the map has taken its place in the same right area.
// chart_, chartAxis_ and the view menu must exist by then, since the panels and connections here
// use them at once.
void TfmForm::buildChartDocks() {
    auto* rangeDock = new QDockWidget(QStringLiteral("Bereich"), this);
    rangeDock->setObjectName(QStringLiteral("RangeDock"));
    rangeDock->setWidget(new TRangePanel(*chart_, rangeDock));
    addDockWidget(Qt::RightDockWidgetArea, rangeDock);
    rangeDock->hide();
    auto* lapsDock = new QDockWidget(QStringLiteral("Runden"), this);
    lapsDock->setObjectName(QStringLiteral("LapsDock"));
    lapsDock->setWidget(new TLapsPanel(*chart_, lapsDock));
    addDockWidget(Qt::RightDockWidgetArea, lapsDock);
    lapsDock->hide();
    // A range marked comes with its figures.
    connect(chart_, &TTrainingChart::rangeMarked, rangeDock, [rangeDock] {
        rangeDock->show();
        // Where the dock is tabbed with others, showing it alone could leave it behind another
        // tab.
        rangeDock->raise();
    });

    QMenu* menu = ViewMenu()->addMenu(QStringLiteral("Diagramm"));
    menu->setObjectName(QStringLiteral("MN_CHART"));
    QMenu* axis = menu->addMenu(QStringLiteral("Zeitachse"));
    auto* axes = new QActionGroup(this);
    // The order counts: further down the last entry is taken as the distance axis and the first as
    // the fallback, so Distance must stay last and Elapsed first.
    const struct {
        const char* name;
        QString text;
        TAxisKind kind;
    } axisChoices[] = {{"MN_AXIS_ELAPSED", QStringLiteral("Dauer"), TAxisKind::Elapsed},
                       {"MN_AXIS_CLOCK", QStringLiteral("Uhrzeit"), TAxisKind::TimeOfDay},
                       {"MN_AXIS_DISTANCE", QStringLiteral("Strecke"), TAxisKind::Distance}};
    for (const auto& c : axisChoices) {
        QAction* a = choice(axis, axes, c.text, c.name, c.kind == TAxisKind::Elapsed);
        // The kind is captured by value because c ends with the loop. triggered answers a user's
        // choice, but not setChecked.
        connect(a, &QAction::triggered, this, [this, kind = c.kind] { chartAxis_->SetKind(kind); });
    }
    QAction* distanceAxis = axis->actions().last();
    QMenu* curve = menu->addMenu(QStringLiteral("Dritte Kurve"));
    auto* curves = new QActionGroup(this);
    const struct {
        const char* name;
        QString text;
        TThirdCurve curve;
    } curveChoices[] = {{"MN_CURVE_NONE", QStringLiteral("Keine"), TThirdCurve::None},
                        {"MN_CURVE_SPEED", QStringLiteral("Geschwindigkeit (km/h)"), TThirdCurve::Speed},
                        {"MN_CURVE_PACE", QStringLiteral("Pace (min/km)"), TThirdCurve::Pace}};
    for (const auto& c : curveChoices) {
        QAction* a = choice(curve, curves, c.text, c.name, c.curve == TThirdCurve::None);
        connect(a, &QAction::triggered, this, [this, which = c.curve] { chart_->SetThirdCurve(which); });
    }
    QAction* mark = menu->addAction(QStringLiteral("Bereich markieren"));
    mark->setObjectName(QStringLiteral("MN_MARK"));
    mark->setCheckable(true);
    mark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // toggled, unlike triggered, also reports a check set from code, so the chart follows the
    // entry either way.
    connect(mark, &QAction::toggled, chart_, &TTrainingChart::SetMarking);
    QAction* all = menu->addAction(QStringLiteral("Ganzes Training"));
    all->setObjectName(QStringLiteral("MN_SHOWALL"));
    connect(all, &QAction::triggered, chart_, &TTrainingChart::showAll);
    menu->addSeparator();
    menu->addAction(rangeDock->toggleViewAction());
    menu->addAction(lapsDock->toggleViewAction());

    // Without GPS neither distance nor speed exist: their choices wait.
    connect(chart_, &TTrainingChart::seriesChanged, this, [this, distanceAxis, curves, axes] {
        // A chart with no series yet counts as one without GPS.
        const bool gps = chart_->Series() && chart_->Series()->HasDistance();
        distanceAxis->setEnabled(gps);
        for (QAction* a : curves->actions()) a->setEnabled(gps || a->objectName() == QLatin1String("MN_CURVE_NONE"));
        // With Distance chosen and a training without distance loaded, the axis goes back to
        // Elapsed; TimeOfDay stays as it is.
        if (!gps && chartAxis_->Kind() == TAxisKind::Distance) {
            axes->actions().first()->setChecked(true);
            // setChecked above emits no triggered, so the axis has to be told here as well.
            chartAxis_->SetKind(TAxisKind::Elapsed);
        }
    });
    // Without this policy the chart would not emit customContextMenuRequested.
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The same menu serves the menu bar and the right click, so checks and disabled entries agree.
    // The point arrives in the chart's coordinates, while exec wants global ones.
    connect(chart_, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->exec(chart_->mapToGlobal(at)); });
}
