// The profile dialog on its own.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "fmEllPrg.h"

class TestProfileDialog : public QObject {
    Q_OBJECT

    static QStringList entries(const TfoEllSet& d) {
        QStringList out;
        for (int i = 0; i < d.ListBox1->count(); ++i) out << d.ListBox1->item(i)->text();
        return out;
    }
    static const QStringList& defaults() {
        static const QStringList levels = {"300", "300", "400", "400", "500", "500", "600", "600",
                                           "500", "700", "700", "500", "500", "400", "400", "300 "};
        return levels;
    }

private slots:
    void layout() {
        TfoEllSet d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Einstellung"));
        QCOMPARE(d.size(), QSize(541, 384));
        QCOMPARE(entries(d), defaults());
        QCOMPARE(d.ListBox1->geometry(), QRect(16, 24, 112, 344));
        QCOMPARE(d.Edit1->text(), QStringLiteral("100"));
        QCOMPARE(d.Edit1->pos(), QPoint(153, 33));
        QCOMPARE(d.Edit1->width(), 80);
        QCOMPARE(d.Button3->text(), QStringLiteral("Einfügen"));
        QCOMPARE(d.Button3->geometry(), QRect(246, 32, 75, 25));
        QCOMPARE(d.Button1->text(), QStringLiteral("Löschen"));
        QCOMPARE(d.Button1->geometry(), QRect(154, 105, 75, 25));
        QCOMPARE(d.Button2->text(), QStringLiteral("Leeren"));
        QCOMPARE(d.Button2->geometry(), QRect(153, 140, 75, 25));
    }

    void insert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<bool>("error");
        QTest::newRow("level") << "100" << true << false;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("leading zero kept as typed") << "0800" << true << false;
        QTest::newRow("negative") << "-5" << false << false;
        QTest::newRow("word") << "hoch" << false << true;
        QTest::newRow("fraction") << "12.5" << false << true;
        QTest::newRow("empty") << "" << false << true;
        QTest::newRow("too large") << "99999999999" << false << true;
        QTest::newRow("highest level") << "9000" << true << false;
        QTest::newRow("above any mountain") << "9001" << false << true;
        QTest::newRow("largest integer") << "2147483647" << false << true;
        QTest::newRow("not a number") << "nan" << false << true;
        QTest::newRow("infinite") << "inf" << false << true;
        QTest::newRow("exponent") << "1e3" << false << true;
    }

    void insert() {
        QFETCH(QString, text);
        QFETCH(bool, appended);
        QFETCH(bool, error);
        TfoEllSet d;
        QStringList errors;
        d.ShowError = [&](const QString& m) { errors << m; };
        d.show();
        d.Edit1->setText(text);
        QTest::mouseClick(d.Button3, Qt::LeftButton);
        QCOMPARE(entries(d), appended ? defaults() + QStringList{text} : defaults());
        QCOMPARE(errors.size(), error ? 1 : 0);
        if (error) QCOMPARE(errors.first(), "\"" + text + "\" is an invalid integer");
        QVERIFY(d.isVisible());  // the dialog stays open
    }

    void removeAndClear() {
        TfoEllSet d;
        d.Button1Click();  // nothing selected
        QCOMPARE(entries(d), defaults());

        d.show();
        QTest::mouseClick(d.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          d.ListBox1->visualItemRect(d.ListBox1->item(9)).center());
        QCOMPARE(d.ListBox1->selectedItems(), QList<QListWidgetItem*>{d.ListBox1->item(9)});
        // A second click finds nothing selected: one click deletes one entry.
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        QStringList expected = defaults();
        expected.removeAt(9);
        QCOMPARE(entries(d), expected);
        QVERIFY(d.ListBox1->selectedItems().isEmpty());

        QTest::mouseClick(d.Button2, Qt::LeftButton);
        QVERIFY(entries(d).isEmpty());
        d.Button1Click();  // on an empty list
        QVERIFY(d.Levels().empty());

        d.Edit1->setText("7");
        d.Button3Click();
        QCOMPARE(d.Levels(), std::vector<std::string>{"7"});
    }

    void closingKeepsTheList() {
        TfoEllSet d;
        d.Button2Click();
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(d.Levels().empty());
    }
};

QTEST_MAIN(TestProfileDialog)
#include "test_profile_dialog.moc"
