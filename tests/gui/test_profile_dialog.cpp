// The profile dialog on its own.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/ProfileDialog.h"

// Drives the profile dialog through its public widgets and click handlers and compares the texts
// in its list with what each action should leave there. Each test function builds its own dialog,
// so no edit carries over from one test to the next. The two tests with data tables run once per
// row, the row giving the input and the expected outcome. Where a click or exec() blocks in a
// modal loop, a zero timer is queued beforehand to act from inside that loop.
class TestProfileDialog : public QObject {
    Q_OBJECT

    static QStringList entries(const TfoEllSet& d) {
        // Reads the item texts straight from the widget, untrimmed, so stray blanks and the order
        // of rows count in every comparison.
        QStringList out;
        for (int i = 0; i < d.ListBox1->count(); ++i) out << d.ListBox1->item(i)->text();
        return out;
    }
    static const QStringList& defaults() {
        // Sixteen entries with repeats. The last one ends in a blank, and comparisons are exact,
        // so "300" in its place would fail.
        static const QStringList levels = {"300", "300", "400", "400", "500", "500", "600", "600",
                                           "500", "700", "700", "500", "500", "400", "400", "300 "};
        return levels;
    }

private slots:
    // The dialog is never shown here, so these sizes and positions must already hold once it is
    // constructed. The edit is held to its position and width only, not its height.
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

    // What "Einfügen" does with a text: appended as typed, or refused with a
    // message that names the reason.
    void insert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // empty: appended
        QTest::newRow("level") << "100"
                               << "";
        QTest::newRow("sea level") << "0"
                                   << "";
        QTest::newRow("leading zero kept as typed") << "0800"
                                                    << "";
        // The blanks are accepted and also kept: the entry expected in the list is " 250 ", not
        // "250".
        QTest::newRow("blanks around") << " 250 "
                                       << "";
        QTest::newRow("plus sign") << "+5"
                                   << "";
        // 9000 itself is still accepted and 9001 below is refused, so the upper bound is
        // inclusive, as 0 is at the lower end.
        QTest::newRow("highest level") << "9000"
                                       << "";
        QTest::newRow("negative") << "-5"
                                  << "-5 liegt außerhalb von 0 bis 9000.";
        QTest::newRow("above any mountain") << "9001"
                                            << "9001 liegt außerhalb von 0 bis 9000.";
        QTest::newRow("far above") << "9500"
                                   << "9500 liegt außerhalb von 0 bis 9000.";
        QTest::newRow("largest integer") << "2147483647"
                                         << "2147483647 liegt außerhalb von 0 bis 9000.";
        // Too large even for 64 bits, yet it must be reported as out of range and with all its
        // digits, not as something that is no number.
        QTest::newRow("beyond any integer") << "99999999999999999999"
                                            << "99999999999999999999 liegt außerhalb von 0 bis 9000.";
        QTest::newRow("word") << "abc"
                              << "„abc“ ist keine Zahl.";
        QTest::newRow("not a number") << "nan"
                                      << "„nan“ ist keine Zahl.";
        QTest::newRow("infinite") << "inf"
                                  << "„inf“ ist keine Zahl.";
        // Read as a floating-point number this would be 1000 and in range, so the row holds that
        // only plain digit notation counts.
        QTest::newRow("exponent") << "1e3"
                                  << "„1e3“ ist keine Zahl.";
        QTest::newRow("with unit") << "800 m"
                                   << "„800 m“ ist keine Zahl.";
        // Blanks around a number pass, a leading tab does not, and the message repeats the tab as
        // typed.
        QTest::newRow("tab") << "\t100"
                             << "„\t100“ ist keine Zahl.";
        QTest::newRow("fraction") << "12.5"
                                  << "„12.5“ ist keine ganze Zahl.";
        QTest::newRow("German fraction") << "12,5"
                                         << "„12,5“ ist keine ganze Zahl.";
        QTest::newRow("empty") << ""
                               << "Bitte eine ganze Zahl von 0 bis 9000 eingeben.";
        QTest::newRow("blanks only") << "   "
                                     << "Bitte eine ganze Zahl von 0 bis 9000 eingeben.";
    }

    void insert() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TfoEllSet d;
        QStringList errors;
        // Collects refusals instead of letting the dialog open its own box, which would block the
        // click below.
        d.ShowError = [&](const QString& m) { errors << m; };
        d.show();
        d.Edit1->setText(text);
        QTest::mouseClick(d.Button3, Qt::LeftButton);
        // An empty message stands for acceptance: "0800" must give the defaults plus "0800" as a
        // seventeenth entry, while "12.5" must leave the sixteen alone.
        QCOMPARE(entries(d), message.isEmpty() ? defaults() + QStringList{text} : defaults());
        QCOMPARE(errors, message.isEmpty() ? QStringList{} : QStringList{message});
        QVERIFY(d.isVisible());  // the dialog stays open
    }

    // Without a handler the dialog shows the message itself, over itself.
    void refusedLevelInAMessageBox() {
        TfoEllSet d;
        d.show();
        d.Edit1->setText("9500");
        QString shown;
        // Queued before the click because the click returns only once the modal box is closed; the
        // timer fires in the box's own event loop. If no box is up, the text stays empty and the
        // comparison below fails.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown = box->text();
            box->accept();
        });
        QTest::mouseClick(d.Button3, Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("9500 liegt außerhalb von 0 bis 9000."));
        QCOMPARE(entries(d), defaults());
    }

    void removeAndClear() {
        TfoEllSet d;
        d.Button1Click();  // nothing selected
        QCOMPARE(entries(d), defaults());

        d.show();
        // Item views take mouse events on their viewport, and visualItemRect() gives viewport
        // coordinates, so the two belong together.
        QTest::mouseClick(d.ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          d.ListBox1->visualItemRect(d.ListBox1->item(9)).center());
        // Rows 9 and 10 both read "700", so the list's texts alone could not tell which of them
        // was deleted; this pins the selection to row 9.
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

        // Inserting after a clear starts from nothing: the defaults do not return, and Levels()
        // holds just the new text.
        d.Edit1->setText("7");
        d.Button3Click();
        QCOMPARE(d.Levels(), std::vector<std::string>{"7"});
    }

    // "OK" applies the list, anything else leaves the track as it was; Enter
    // in the edit closes nothing.
    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // The first column is a key that closing() matches word for word; a key it doesn't know
        // would close nothing, and exec() would not return.
        QTest::newRow("OK") << "ok" << int(QDialog::Accepted);
        QTest::newRow("Abbrechen") << "cancel" << int(QDialog::Rejected);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
        QTest::newRow("window closed") << "close" << int(QDialog::Rejected);
    }
    void closing() {
        QFETCH(QString, how);
        QFETCH(int, result);
        TfoEllSet d;
        QCOMPARE(d.ButtonOK->text(), QStringLiteral("OK"));
        QCOMPARE(d.ButtonCancel->text(), QStringLiteral("Abbrechen"));
        // Empties the list first, so that the last check can tell the edited list from the sixteen
        // defaults, after a rejection too.
        d.Button2Click();
        // Starts as true, so the check below passes only if the timer's code ran and found the
        // dialog still open.
        bool enterClosed = true;
        QTimer::singleShot(0, [&] {
            d.Edit1->setFocus();
            // In a QDialog, Return can press a default button, so the key is sent while the edit
            // has the focus and the visibility is read right after, before any closing step.
            QTest::keyClick(d.Edit1, Qt::Key_Return);
            enterClosed = !d.isVisible();
            if (how == "ok") QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
            if (how == "cancel") QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
            if (how == "escape") QTest::keyClick(&d, Qt::Key_Escape);
            if (how == "close") d.close();
        });
        QCOMPARE(d.exec(), result);
        QVERIFY(!enterClosed);
        QVERIFY(d.Levels().empty());  // the list as it stood
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestProfileDialog)
#include "test_profile_dialog.moc"
