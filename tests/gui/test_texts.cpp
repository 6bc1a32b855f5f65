// What the window says: Qt's own texts in German, and database text shown as
// text, on one line that ends before the buttons.
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "GuiFixture.h"
#include "Patience.h"
#include "app/Translation.h"

// Checks displayed texts on live widgets: standard buttons after the German translation is
// installed, the headline built from a profile in a temporary database, and a message box. The
// headline tests write a database, open a Probe on it, call FormActivate to load the profile and
// pass the expected full text to expectHeadline. That helper accepts an elided text too, so tests
// that need a certain part visible check for it separately.
class TestTexts : public QObject {
    Q_OBJECT

    TempDir dir_;

    // The headline's whole text is shown, or an elided start of it, and it leaves
    // the buttons free.
    static void expectHeadline(const Probe& w, const QString& full) {
        const QLabel* label = w.headline();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->wordWrap());
        // The label must be wide enough for the text it holds, so shortening happens in the text
        // itself and not by clipping when painted.
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(label->text()));
        QVERIFY(label->geometry().right() < w.button("BTN_TCX")->geometry().left());
        QVERIFY(label->height() < 2 * label->fontMetrics().height());
        if (label->text() == full) {
            QVERIFY(label->toolTip().isEmpty());
        } else {
            // U+2026 is the ellipsis. Without it the text must be a start of the full one:
            // "Männlich (46), Grö…" passes, and the tooltip then carries the rest.
            QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
            QVERIFY(full.startsWith(label->text().chopped(1)));
            QCOMPARE(label->toolTip(), full);
        }
    }

private slots:
    void qtTextsAreGerman() {
        QVERIFY2(InstallQtGerman(*qApp), qPrintable("qtbase_de.qm in none of " + QtTranslationFolders().join(", ")));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No | QDialogButtonBox::Save);
        // Drops the mnemonic marker, so "&Ja" compares equal to "Ja".
        auto text = [&](QDialogButtonBox::StandardButton b) { return box.button(b)->text().remove('&'); };
        QCOMPARE(text(QDialogButtonBox::Cancel), QStringLiteral("Abbrechen"));
        QCOMPARE(text(QDialogButtonBox::Yes), QStringLiteral("Ja"));
        QCOMPARE(text(QDialogButtonBox::No), QStringLiteral("Nein"));
        QCOMPARE(text(QDialogButtonBox::Save), QStringLiteral("Speichern"));
    }

    void headline_data() {
        QTest::addColumn<QString>("heightUnit");
        QTest::addColumn<QString>("weightUnit");
        QTest::newRow("plain") << "cm"
                               << "kg";
        // Read as rich text, the tags would disappear and &amp; would turn into a plain ampersand.
        QTest::newRow("markup") << "<h1>x</h1>"
                                << "<b>kg</b>&amp;";
        // Overlong text sits at the end in this row and in the middle in the next, where the
        // weight follows it.
        QTest::newRow("very long") << "cm" << QString(400, QLatin1Char('W'));
        QTest::newRow("long markup") << "<h1>" + QString(300, QLatin1Char('x')) + "</h1>"
                                     << "kg";
    }

    void headline() {
        QFETCH(QString, heightUnit);
        QFETCH(QString, weightUnit);
        // The row's name becomes the file name, so the rows sharing dir_ each get a database of
        // their own.
        const std::string path = dir_.file(std::string(QTest::currentDataTag()) + ".sqlite");
        // Does not double single quotes inside the text, so a unit in the table must not contain
        // one.
        auto quoted = [](const QString& s) { return "'" + s.toStdString() + "'"; };
        MakeDb(path, std::string(kCompanionSchema) +
                         "INSERT INTO config VALUES ('gender','0'),('yearOfBirth','1970'),('height','180'),"
                         "('heightUnit'," +
                         quoted(heightUnit) + "),('weight','75'),('weightUnit'," + quoted(weightUnit) + ");\n");
        Probe w({Q(path)});
        expectHeadline(w, QStringLiteral("Alter, Gewicht"));
        // expectHeadline would let a shortened text pass; before the profile is loaded the heading
        // has to appear whole.
        QCOMPARE(w.headline()->text(), QStringLiteral("Alter, Gewicht"));

        w.FormActivate();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        // Units follow the numbers without a space; the plain row gives "Größe: 180cm, Gewicht:
        // 75kg".
        const QString full = "Männlich (46), Größe: 180" + heightUnit + ", Gewicht: 75" + weightUnit;
        expectHeadline(w, full);
        // Elision must not cut before the tag, or the row would no longer show that markup appears
        // literally.
        if (heightUnit.startsWith("<h1>")) QVERIFY(w.headline()->text().contains("<h1>"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        // Repeated because showing the window can change the label's width, and with it where the
        // text is cut.
        expectHeadline(w, full);
    }

    void headlineControlsAreEscaped() {
        // A line feed, an escape sequence, a bell or a right-to-left override in
        // the profile is shown escaped, as the tool prints it, on the one line.
        const std::string path = dir_.file("controls.sqlite");
        // The double quote opens in the name and closes at the end of the value; neither mark
        // appears in the expected headline. char(8238) is U+202E, the override.
        MakeDb(path, std::string(kCompanionSchema) +
                         "INSERT INTO config VALUES ('gender','0'),('yearOfBirth','1970'),('height','180'),"
                         "('\"heightUnit','cm' || char(10) || 'Zeile' || char(27) || ']0;x' || char(7) || '\"'),"
                         "('weight','75'),('weightUnit','kg' || char(8238) || 'gk');\n");
        Probe w({Q(path)});
        w.FormActivate();
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('|')));
        expectHeadline(w, QStringLiteral("Männlich (46), Größe: 180cm\\nZeile\\x1b]0;x\\x07, Gewicht: 75kg\\u202egk"));
    }

    void messagesAreText() {
        // A path or database text quoted in a message box is not read as markup.
        Probe w;
        QMessageBox* seen = nullptr;
        QString text;
        // Queued before the call because PlatformMessage returns only after the box is closed; the
        // timer fires inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen) return;
            // Copied while the box is open; afterwards seen is only tested for null, never
            // dereferenced.
            text = seen->text();
            QCOMPARE(seen->textFormat(), Qt::PlainText);
            seen->accept();
        });
        w.PlatformMessage(QStringLiteral("<h1>x</h1>"), true);
        QVERIFY(seen);
        QCOMPARE(text, QStringLiteral("<h1>x</h1>"));
    }
};

QTEST_MAIN(TestTexts)
#include "test_texts.moc"
