// The training tabs: selection, its one notification, and scrolling to a tab
// that lies beyond the strip's right edge.
#include <QSignalSpy>
#include <QtTest>

#include "TabStrip.h"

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
        strip.setCurrentIndex(7);  // none such: ignored
        QCOMPARE(changed.count(), 2);
        QCOMPARE(strip.tabText(2), QString("c"));
        QCOMPARE(strip.tabText(3), QString());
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
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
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
        for (int i = 0; i < 2000; ++i) strip.addTab(QString("%1-5-15 10:15:30").arg(i % 28 + 1));
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QVERIFY(!strip.tabRect(1999).isValid());
        strip.setCurrentIndex(1999);
        const QRect last = strip.tabRect(1999);
        QVERIFY(last.isValid());
        QVERIFY(last.right() < strip.width());
        QCOMPARE(strip.tabAt(last.center()), 1999);
        strip.setCurrentIndex(0);
        QCOMPARE(strip.tabRect(0).left(), 0);
    }
};

QTEST_MAIN(TabStripTest)
#include "test_tabstrip.moc"
