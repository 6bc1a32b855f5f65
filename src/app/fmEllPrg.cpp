#include "fmEllPrg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "cl_config.h"
#include "cl_gpstrack.h"

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 75, 25);
    // No OK button: Enter must not close the dialog through a default button.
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
}

void TfoEllSet::Button3Click() {
    const QString text = Edit1->text();
    // Leading blanks are allowed, as the platform's integer conversion allows them.
    std::string digits = text.toStdString();
    const size_t first = digits.find_first_not_of(' ');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
    int32_t value = 0;
    // A level above any mountain is a typing slip; it gets the same answer as a word.
    constexpr int32_t kHighestLevel = 9000;
    if (!TryStrToInt32(digits, value) || value > kHighestLevel) {
        const QString message = QStringLiteral("\"%1\" is an invalid integer").arg(text);
        if (ShowError)
            ShowError(message);
        else {
            QMessageBox box(QMessageBox::Critical, windowTitle(), message, QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);  // the message quotes what was typed
            box.exec();
        }
        return;
    }
    if (value >= 0) ListBox1->addItem(text);
}

void TfoEllSet::Button1Click() {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) return;
    delete ListBox1->takeItem(ListBox1->row(selected.first()));
    // The list would select the next entry, and another click would delete it unseen.
    ListBox1->clearSelection();
}

void TfoEllSet::Button2Click() { ListBox1->clear(); }

std::vector<std::string> TfoEllSet::Levels() const {
    std::vector<std::string> levels;
    levels.reserve(static_cast<size_t>(ListBox1->count()));
    for (int i = 0; i < ListBox1->count(); ++i) levels.push_back(ListBox1->item(i)->text().toStdString());
    return levels;
}
