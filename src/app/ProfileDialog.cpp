/*
 * Builds the fixed-size dialog for editing a list of altitude levels and reads that list back as
 * text. The constructor fills ListBox1 with the default levels. Inserting goes through LevelError,
 * and the text is appended only when the message comes back empty; the other two buttons only take
 * entries away. The list widget is the sole store of the levels, so Levels() gives whatever it
 * holds at the time of the call, whether or not the dialog was accepted.
 */
#include "app/ProfileDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "data/cl_gpstrack.h"

namespace {
// The parent owns the button, so it goes with the dialog. Size is the same for each; only the
// position varies.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 75, 25);
    // No default button: Enter in the edit must not apply the list unseen.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

TfoEllSet::TfoEllSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("foEllSet"));
    setWindowTitle(QStringLiteral("Einstellung"));
    setFixedSize(541, 384);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(16, 24, 112, 344);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The defaults go in directly, without passing LevelError.
    for (const std::string& level : DefaultProfileLevels()) ListBox1->addItem(QString::fromStdString(level));

    Edit1 = new QLineEdit(QStringLiteral("100"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(153, 33, 80, Edit1->sizeHint().height());

    Button3 = makeButton(this, "Button3", QStringLiteral("Einfügen"), 246, 32);
    Button1 = makeButton(this, "Button1", QStringLiteral("Löschen"), 154, 105);
    Button2 = makeButton(this, "Button2", QStringLiteral("Leeren"), 153, 140);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    ButtonOK = makeButton(this, "ButtonOK", QStringLiteral("OK"), 361, 343);
    ButtonCancel = makeButton(this, "ButtonCancel", QStringLiteral("Abbrechen"), 446, 343);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The order of the tests picks the message: empty, whole number, decimal, anything else. "250" and
// "+250" are taken, "9001" and "-5" are out of range, "12,5" is no whole number and "abc" is no
// number.
QString TfoEllSet::LevelError(const QString& text) {
    // Blanks around the level are allowed: the profile load ignores them.
    QString level = text;
    while (level.startsWith(QLatin1Char(' '))) level.remove(0, 1);
    while (level.endsWith(QLatin1Char(' '))) level.chop(1);
    const QString range = QStringLiteral("%1 bis %2").arg(kLowestLevel).arg(kHighestLevel);
    if (level.isEmpty()) return QStringLiteral("Bitte eine ganze Zahl von %1 eingeben.").arg(range);
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+[.,][0-9]*|[.,][0-9]+)$"));
    if (whole.match(level).hasMatch()) {
        // Too many digits for any integer is out of range all the same.
        bool fits = false;
        // On overflow fits becomes false, so the value is not looked at and the text falls through
        // to the range message.
        const qlonglong value = level.toLongLong(&fits);
        if (fits && value >= kLowestLevel && value <= kHighestLevel) return {};
        return QStringLiteral("%1 liegt außerhalb von %2.").arg(level, range);
    }
    if (decimal.match(level).hasMatch()) return QStringLiteral("„%1“ ist keine ganze Zahl.").arg(level);
    return QStringLiteral("„%1“ ist keine Zahl.").arg(level);
}

void TfoEllSet::Button3Click() {
    const QString text = Edit1->text();
    const QString message = LevelError(text);
    if (message.isEmpty()) {
        // Appended at the end exactly as typed, surrounding blanks included; a level already in
        // the list is taken again.
        ListBox1->addItem(text);
        return;
    }
    // A handler that is set replaces the modal box, so the call then does not wait for the user.
    if (ShowError) {
        ShowError(message);
        return;
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);  // the message quotes what was typed
    box.exec();
}

void TfoEllSet::Button1Click() {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    // takeItem hands the item over to the caller, so it must be deleted here or it would leak.
    delete ListBox1->takeItem(ListBox1->row(selected.first()));
    // The list would select the next entry, and another click would delete it unseen.
    ListBox1->clearSelection();
}

void TfoEllSet::Button2Click() { ListBox1->clear(); }

// Texts come as UTF-8 in list order, with any blanks typed around them; a cleared list gives an
// empty vector.
std::vector<std::string> TfoEllSet::Levels() const {
    std::vector<std::string> levels;
    levels.reserve(static_cast<size_t>(ListBox1->count()));
    for (int i = 0; i < ListBox1->count(); ++i) levels.push_back(ListBox1->item(i)->text().toStdString());
    return levels;
}
