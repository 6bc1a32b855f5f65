// The training tabs: selection, its one notification, and scrolling to a tab
// that lies beyond the strip's right edge.
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include "Patience.h"
#include "app/TabStrip.h"

// Drives a real strip through its public calls and through mouse, key and wheel input, then reads
// the outcome back from currentIndex, tabRect and tabAt. An invalid rectangle from tabRect stands
// for a tab that is out of view, and the scrolling tests rest on this. Tests that send input or
// measure scrolling first show the strip and wait until it is exposed. Each test builds its own
// strip, so none depends on another.
class TabStripTest : public QObject {
    Q_OBJECT

private slots:
    void firstTabIsSelectedOnceAndRemovalKeepsTheSelectionSound() {
        TTabStrip strip;
        QSignalSpy changed(&strip, &TTabStrip::currentChanged);
        QCOMPARE(strip.currentIndex(), -1);
        strip.addTab("a");
        strip.addTab("b");
        strip.addTab("c");
        QCOMPARE(strip.count(), 3);
        QCOMPARE(strip.currentIndex(), 0);
        QCOMPARE(changed.count(), 1);
        strip.setCurrentIndex(2);
        strip.setCurrentIndex(2);  // the same tab: nothing to tell
        // The count of 2 is one signal for the first tab added, which selects itself, and one for
        // the move to tab 2.
        strip.setCurrentIndex(7);  // none such: ignored
        QCOMPARE(changed.count(), 2);
        QCOMPARE(strip.tabText(2), QString("c"));
        QCOMPARE(strip.tabText(3), QString());
        // Removing a tab in front of the selected one shifts the index from 2 to 1, so that "c"
        // stays selected.
        strip.removeTab(0);
        QCOMPARE(strip.currentIndex(), 1);
        QCOMPARE(strip.tabText(1), QString("c"));
        while (strip.count() > 0) strip.removeTab(0);
        QCOMPARE(strip.currentIndex(), -1);
    }

    void clickAndKeysSelectTabs() {
        TTabStrip strip;
        strip.resize(600, strip.sizeHint().height());
        for (const char* text : {"24-5-15 10:15:30", "25-5-15 10:15:30", "26-5-15 10:15:30"}) strip.addTab(text);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip, kPatienceMs));
        // Created after the tabs are added, so the signal for the first tab is not counted: the
        // click makes 1, the first Right key 2.
        QSignalSpy changed(&strip, &TTabStrip::currentChanged);
        const QRect second = strip.tabRect(1);
        QVERIFY(second.isValid());
        QCOMPARE(strip.tabAt(second.center()), 1);
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, second.center());
        QCOMPARE(strip.currentIndex(), 1);
        QCOMPARE(changed.count(), 1);
        QTest::keyClick(&strip, Qt::Key_Right);
        QCOMPARE(strip.currentIndex(), 2);
        QTest::keyClick(&strip, Qt::Key_Right);  // already the last
        QCOMPARE(strip.currentIndex(), 2);
        QCOMPARE(changed.count(), 2);
    }

    void aSelectedTabBeyondTheEdgeIsScrolledIntoView() {
        TTabStrip strip;
        strip.resize(400, strip.sizeHint().height());
        // Labels repeat every 28 tabs, so only the index identifies a tab.
        for (int i = 0; i < 2000; ++i) strip.addTab(QString("%1-5-15 10:15:30").arg(i % 28 + 1));
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip, kPatienceMs));
        QVERIFY(!strip.tabRect(1999).isValid());
        strip.setCurrentIndex(1999);
        const QRect last = strip.tabRect(1999);
        QVERIFY(last.isValid());
        // right() is the last pixel inside the rectangle, so a tab flush with the edge still
        // passes.
        QVERIFY(last.right() < strip.width());
        QCOMPARE(strip.tabAt(last.center()), 1999);
        strip.setCurrentIndex(0);
        QCOMPARE(strip.tabRect(0).left(), 0);
    }

    void scrollingStopsOnceTheLastTabIsInView() {
        TTabStrip strip;
        strip.resize(400, strip.sizeHint().height());
        for (int i = 0; i < 30; ++i) strip.addTab(QString("%1-5-15 10:15:30").arg(i % 9 + 1));
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip, kPatienceMs));
        QToolButton* right = nullptr;
        for (QToolButton* b : strip.findChildren<QToolButton*>())
            if (b->arrowType() == Qt::RightArrow) right = b;
        QVERIFY(right && right->isVisible() && right->isEnabled());
        // The width left for tabs once both scroll buttons, taken as equally wide, are subtracted.
        const int room = strip.width() - 2 * right->width();
        // Every label has a one-digit day, so the first tab's width serves as the width of all.
        const int tabWidth = strip.tabRect(0).width();

        // Index of the first tab in view, or count() if there is none.
        auto firstShown = [&] {
            int i = 0;
            while (i < strip.count() && !strip.tabRect(i).isValid()) ++i;
            return i;
        };
        auto expectEnd = [&] {
            const QRect last = strip.tabRect(29);
            QVERIFY(last.isValid());
            QVERIFY(last.right() < room);                   // fully in view
            QVERIFY(room - (last.right() + 1) < tabWidth);  // and the row is full
            QVERIFY(!right->isEnabled());
        };
        // The bound of 40 exceeds the 30 tabs, so a button that never becomes disabled ends in a
        // failed check, not an endless loop.
        for (int i = 0; i < 40 && right->isEnabled(); ++i) QTest::mouseClick(right, Qt::LeftButton);
        expectEnd();
        const int end = firstShown();
        // With room 340 and tabs 120 wide, two whole tabs fit, so the first one shown is 28.
        QCOMPARE(end, 30 - room / tabWidth);

        // The wheel stops at the same place.
        strip.setCurrentIndex(0);
        // A wheel notch is 120 units; 100 notches down in one event is far more than 30 tabs need,
        // so the strip has to stop by itself.
        QWheelEvent wheel(QPointF(10, 5), strip.mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, -120 * 100),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&strip, &wheel);
        expectEnd();
        QCOMPARE(firstShown(), end);

        // Room for everything: the row starts at the first tab again, without buttons.
        strip.resize(31 * tabWidth, strip.height());
        // Retried while events are processed, since the button need not be hidden as soon as
        // resize returns.
        QTRY_VERIFY_WITH_TIMEOUT(!right->isVisible(), kPatienceMs);
        QCOMPARE(strip.tabRect(0).left(), 0);
        QVERIFY(strip.tabRect(29).isValid());
    }
};

QTEST_MAIN(TabStripTest)
#include "test_tabstrip.moc"
