/*
 * Fills a tree with the best values over all trainings and per year, and shows a training when its
 * row is chosen. Read() rebuilds the whole tree from the session's figures, and addRecords fills
 * one branch of it, storing in each row the index of its training. choose() later takes that index
 * from the row and passes it to TShownTraining::Show. While the climbs are still being made the
 * ascent rows hold a placeholder, and the climbsDone signal asks for another reading.
 */
#include "app/RecordsView.h"

#include <QApplication>
#include <QResizeEvent>
#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <vector>

#include "app/ShownTraining.h"
#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "data/Session.h"
#include "figures/Records.h"

namespace {
// Holds a training's index in the figures read, or -1 for a row that leads to no single training.
constexpr int kTrainingRole = Qt::UserRole + 1;
constexpr int kLeastCaption = 120;  // px: "Längste Dauer" and the years stay readable

// climbing: the climbs are still being made, so the ascent is not known yet.
void addRecords(QTreeWidgetItem* parent, const TRecordSet& set, const std::vector<TTrainingFigures>& trainings,
                bool climbing) {
    // Records and rules are matched by position: record i is captioned by rule i. The loop ends
    // with the shorter of the two lists, so neither is read past its end.
    const std::vector<TRecordRule>& rules = RecordRules();
    for (size_t i = 0; i < set.records.size() && i < rules.size(); ++i) {
        const TRecord& r = set.records[i];
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, QString::fromUtf8(rules[i].caption));
        item->setToolTip(0, item->text(0));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Set before the early exits below, so that a placeholder or a dash is a row that choose()
        // ignores.
        item->setData(0, kTrainingRole, QVariant::fromValue<qint64>(-1));
        if (climbing && rules[i].kind == TRecordKind::MostAscent) {
            item->setText(1, QStringLiteral("wird ermittelt …"));
            continue;
        }
        if (!r.found) {
            item->setText(1, QStringLiteral("–"));
            continue;
        }
        item->setText(1, QString::fromStdString(RecordText(r)));
        // A record of one training has an index within the list and gets that training's day and
        // start. Otherwise the record belongs to a week: the row shows the week and its day, and
        // keeps -1, so a click on it does nothing.
        if (r.training >= 0 && r.training < static_cast<int64_t>(trainings.size())) {
            item->setText(2, QString::fromStdString(DayText(r.day)));
            item->setText(3, QString::fromStdString(DateTimeToStr(trainings[static_cast<size_t>(r.training)].start)));
            item->setData(0, kTrainingRole, QVariant::fromValue<qint64>(r.training));
        } else {
            item->setText(2, QString::fromStdString(r.week));
            item->setText(3, QStringLiteral("Woche ab %1").arg(QString::fromStdString(DayText(r.day))));
        }
    }
}
}  // namespace

TRecordsDock::TRecordsDock(TShownTraining& shown, QWidget* parent)
    : TSessionDock(QStringLiteral("Bestwerte"), shown, parent) {
    setObjectName(QStringLiteral("RecordsDock"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    note_ = new QLabel(body);
    note_->setObjectName(QStringLiteral("RecordsNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->hide();
    column->addWidget(note_);
    tree_ = new QTreeWidget(body);
    tree_->setObjectName(QStringLiteral("RecordsTree"));
    tree_->setColumnCount(4);
    tree_->setHeaderLabels({QStringLiteral("Bestwert"), QStringLiteral("Wert"), QStringLiteral("Datum"),
                            QStringLiteral("Training")});
    tree_->setAlternatingRowColors(true);
    tree_->setUniformRowHeights(true);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The caption column is taken out of the automatic sizing set for all columns just before;
    // under ResizeToContents the width that fitColumns() sets would not hold.
    tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree_->setTextElideMode(Qt::ElideRight);
    column->addWidget(tree_, 1);
    setWidget(body);

    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
    // Activation also covers the keyboard, where no click is sent.
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choose(item); });
    toggleViewAction()->setObjectName(QStringLiteral("RecordsToggle"));
    connect(&shown_, &TShownTraining::climbsDone, this, &TRecordsDock::Refresh);
}

void TRecordsDock::Read() {
    tree_->clear();
    note_->hide();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors are stacked, so each one set must be taken back once. The guard does so
        // on the early return below and when an exception leaves the block.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        std::vector<TTrainingFigures> trainings = SessionFigures(shown_.CurrentSession());
        // Without trainings the tree stays empty, without even the branch for all years.
        if (trainings.empty()) return;
        // Made beside the window: the dock shows the rest at once, the ascent when they come.
        const bool climbing = shown_.Climbing();
        // Must come before Records() and RecordsByYear(), which work on the figures as they stand
        // when called.
        if (!climbing) AddClimbs(shown_.CurrentSession(), trainings);
        auto* all = new QTreeWidgetItem(tree_, {QStringLiteral("Alle Jahre")});
        addRecords(all, Records(trainings), trainings, climbing);
        all->setExpanded(true);
        const std::vector<TRecordSet> years = RecordsByYear(trainings);
        // The latest year first, below the records of all.
        for (auto it = years.rbegin(); it != years.rend(); ++it) {
            auto* year = new QTreeWidgetItem(tree_, {QString::fromStdString(YearText(it->year))});
            addRecords(year, *it, trainings, climbing);
        }
        fitColumns();
    } catch (const std::exception& e) {
        // The exception may come after some branches were added; they are removed so that the
        // error does not stand above a partial list.
        tree_->clear();
        note_->setText(QStringLiteral("Fehler: ") + QString::fromStdString(ExceptionText(e)));
        note_->show();
    }
}

// The captions as wide as they are, where the dock has the room; in a narrow
// one, the value and its day stay in sight and the longest captions are elided.
void TRecordsDock::fitColumns() {
    // Widens the column to its contents first, only to measure the full caption width; the final
    // width is set below.
    tree_->resizeColumnToContents(0);
    const int whole = tree_->columnWidth(0);
    const int room = tree_->viewport()->width() - tree_->columnWidth(1) - tree_->columnWidth(2);
    // With captions 200 px wide, room for 150 gives 150, room for 80 gives 120 and room for 400
    // gives 200. Captions only 90 px wide lower the bottom limit to 90, since std::clamp needs a
    // lower bound no greater than the upper. The last column is not counted in room, so it may be
    // pushed out of sight.
    tree_->setColumnWidth(0, std::clamp(room, std::min(whole, kLeastCaption), whole));
}

void TRecordsDock::resizeEvent(QResizeEvent* event) {
    TSessionDock::resizeEvent(event);
    fitColumns();
}

void TRecordsDock::choose(QTreeWidgetItem* item) {
    if (!item) return;
    // The branch rows never get this role, and a missing value reads as 0, a valid index. The test
    // for a parent below keeps a click on a year from showing the first training.
    const qint64 training = item->data(0, kTrainingRole).toLongLong();
    if (item->parent() && training >= 0) shown_.Show(training);
}
