// The window on a small screen and on a scaled one: it opens inside the
// screen's free area, and nothing of it lies outside what holds it. The screen
// is the offscreen platform's, its logical size named by CORVELA_TEST_SCREEN
// (CMakeLists.txt runs this once per screen).
#include <QDockWidget>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include "GuiFixture.h"
#include "Patience.h"
#include "app/WindowSettings.h"

class TestScreens : public QObject {
    Q_OBJECT

    TempDir dir_;
    std::string db_;

    // Every visible widget that lies, even in part, outside the widget that holds it.
    static QStringList outside(const QWidget& holder) {
        QStringList out;
        for (QWidget* child : holder.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || child->isWindow()) continue;
            if (!holder.rect().contains(child->geometry()))
                out << QStringLiteral("%1 %2,%3 %4x%5 in %6 %7x%8")
                           .arg(child->objectName().isEmpty() ? child->metaObject()->className() : child->objectName())
                           .arg(child->x())
                           .arg(child->y())
                           .arg(child->width())
                           .arg(child->height())
                           .arg(holder.objectName())
                           .arg(holder.width())
                           .arg(holder.height());
            out << outside(*child);
        }
        return out;
    }

    // Captions and labels that show less than their whole text. The headline
    // shortens itself on purpose and says the rest in its tooltip.
    static QStringList cut(const Probe& w) {
        QStringList out;
        for (const QLabel* label : w.findChildren<QLabel*>()) {
            if (!label->isVisible() || label == w.headline() || label->text().isEmpty()) continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            if (label->contentsRect().width() < needed) out << label->text();
        }
        return out;
    }

    std::unique_ptr<Probe> loaded() {
        auto w = std::make_unique<Probe>(QStringList{Q(db_)});
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get(), kPatienceMs)) return nullptr;
        // The first activation's load runs from the event loop.
        if (!QTest::qWaitFor([&] { return w->tabs()->count() == 4; }, kPatienceMs)) return nullptr;
        return w;
    }

private slots:
    void initTestCase() {
        const QString expected = qEnvironmentVariable("CORVELA_TEST_SCREEN");
        QVERIFY2(!expected.isEmpty(), "CORVELA_TEST_SCREEN names the screen's logical size, e.g. 1024x700");
        const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), expected);
        db_ = dir_.file("training.sqlite");
        MakeTrainingsDb(db_);
    }

    void opensInsideTheScreen() {
        auto w = loaded();
        QVERIFY(w);
        const QRect area = w->screen()->availableGeometry();
        QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w->frameGeometry().x())
                                                                   .arg(w->frameGeometry().y())
                                                                   .arg(w->frameGeometry().width())
                                                                   .arg(w->frameGeometry().height())));
        // Centred, as far as the screen leaves room.
        QVERIFY(qAbs(w->frameGeometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(w->frameGeometry().center().y() - area.center().y()) <= 1);
        const QStringList off = outside(*w);
        QVERIFY2(off.isEmpty(), qPrintable(off.join('\n')));
        const QStringList shortened = cut(*w);
        QVERIFY2(shortened.isEmpty(), qPrintable(shortened.join('\n')));
        // The training list beside the figures where the client area keeps
        // 700 px; on the smaller screen of twice the scale it starts hidden.
        auto* list = w->findChild<QDockWidget*>(QStringLiteral("TrainingListDock"));
        if (qEnvironmentVariable("CORVELA_TEST_SCREEN") == QLatin1String("1024x700")) {
            QVERIFY(list->isVisible());
            QVERIFY(list->width() >= 240);
            QVERIFY(w->centralWidget()->width() >= 700);
        } else {
            QVERIFY(!list->isVisible());
        }
        // The chart spans the client area below the figures.
        QCOMPARE(w->chart()->width(), w->centralWidget()->width());
        QVERIFY(w->chart()->height() >= 64);
        QVERIFY(w->chart()->geometry().top() >= w->find<QFrame>("Panel3")->geometry().bottom());
        QCOMPARE(w->messages, QStringList());
    }

    // Where everything lies on the screen: docked widgets where they are drawn, floating ones as windows.
    static QRect onScreen(const QWidget& w) {
        return w.isWindow() ? w.frameGeometry() : QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
    }

    // As a user opens it with nothing saved, with both docks shown: the
    // window and the docks inside the screen's free area, the status bar in
    // view, and on the small screen a chart of 150 px at least.
    void bothDocksInsideTheScreen() {
        TempDir d;
        auto w = std::make_unique<Probe>(QStringList{Q(db_)});
        TWindowSettings settings(*w, std::make_unique<QSettings>(Q(d.file("settings.ini")), QSettings::IniFormat));
        const bool small = qEnvironmentVariable("CORVELA_TEST_SCREEN") == QLatin1String("1024x700");
        const QRect area = w->screen()->availableGeometry();
        // Most of the screen's height where the window needs less.
        if (small) QCOMPARE(w->height(), 560);
        auto* list = w->findChild<QDockWidget*>(QStringLiteral("TrainingListDock"));
        auto* overview = w->findChild<QDockWidget*>(QStringLiteral("OverviewDock"));
        auto* hint = w->find<QLabel>("ListHint");
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), kPatienceMs));
        QVERIFY(QTest::qWaitFor([&] { return w->tabs()->count() == 4; }, kPatienceMs));
        // With the list beside it as it opens, the chart keeps 150 px on the small screen too.
        if (small) {
            QVERIFY(!list->isHidden());
            QVERIFY2(w->chart()->height() >= 150, qPrintable(QString::number(w->chart()->height())));
        }
        // Where the list starts hidden, the status bar says where it is.
        QCOMPARE(hint->isVisible(), list->isHidden());
        if (list->isHidden()) QCOMPARE(hint->text(), QStringLiteral("Trainingsliste: Ansicht › Trainings"));
        if (list->isHidden()) list->toggleViewAction()->trigger();
        overview->toggleViewAction()->trigger();
        const auto inside = [&] {
            QStringList off;
            for (const QWidget* x : {static_cast<const QWidget*>(w.get()), static_cast<const QWidget*>(list),
                                     static_cast<const QWidget*>(overview),
                                     static_cast<const QWidget*>(w->find<QWidget>("StatusBar1")),
                                     static_cast<const QWidget*>(w->chart())})
                // A dock behind another's tab is parked by Qt out of sight; its tab is what shows.
                if (!x->isVisible() || (!area.contains(onScreen(*x)) && !x->visibleRegion().isEmpty()))
                    off << QStringLiteral("%1 %2,%3 %4x%5%6")
                               .arg(x->objectName())
                               .arg(onScreen(*x).x())
                               .arg(onScreen(*x).y())
                               .arg(onScreen(*x).width())
                               .arg(onScreen(*x).height())
                               .arg(x->isVisible() ? "" : " hidden");
            return off;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(inside().isEmpty(), qPrintable(inside().join(QLatin1Char(10))), kPatienceMs);
        QVERIFY(!hint->isVisible());
        // Qt parks what is behind a tab, and the tab bars it no longer uses, far up and left of the window.
        QStringList off;
        static const QRegularExpression parked(QStringLiteral("^\\S+ -\\d+,-\\d+ "));
        for (const QString& line : outside(*w))
            if (!parked.match(line).hasMatch()) off << line;
        QVERIFY2(off.isEmpty(), qPrintable(off.join('\n')));
        if (small) {
            QVERIFY2(w->chart()->height() >= 150, qPrintable(QString::number(w->chart()->height())));
            QVERIFY(!list->isFloating() && !overview->isFloating());
        }
        QCOMPARE(w->messages, QStringList());
    }

    // Narrowed as far as it goes, the window grows as tall as its wrapped
    // figures need.
    void narrowestHoldsItsFigures() {
        auto w = loaded();
        QVERIFY(w);
        w->resize(w->minimumSize());
        QTRY_COMPARE_WITH_TIMEOUT(w->width(), w->minimumWidth(), kPatienceMs);
        QTRY_VERIFY2_WITH_TIMEOUT(outside(*w).isEmpty(), qPrintable(outside(*w).join(QLatin1Char('\n'))), kPatienceMs);
        QVERIFY(w->chart()->height() >= 64);
        QVERIFY(w->headline()->width() >= 100);
        const QStringList shortened = cut(*w);
        QVERIFY2(shortened.isEmpty(), qPrintable(shortened.join('\n')));
    }
};

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
