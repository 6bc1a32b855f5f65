/*
 * Lets the user choose the maximum heart rate, either from the profile or an own value, and edit a
 * table of heart-rate figures that hold from a given day. The constructor loads the widgets, which
 * then hold the only copy of the edits. OK runs accept(), which checks the own value and then each
 * row, and closes the dialog only when both pass. HRMax() and Rows() read the widgets without
 * checking them, so their results are known to be valid only after the dialog was accepted.
 */
#include "app/SettingsDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ShownTraining.h"
#include "base/DayInput.h"
#include "data/Session.h"
#include "zones/Zones.h"

namespace {
// The order must match the table's header labels.
enum RowColumn { FromColumn, MaxColumn, RestColumn };

// A cell may have no item at all; it then counts as empty text, which the checks in RowsError()
// handle like any other entry.
QString cellText(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text().trimmed() : QString();
}
}  // namespace

// An hrMax of 0 or less means that no own value is set and the one from the profile applies;
// HRMax() returns 0 for the same choice.
TSettingsDialog::TSettingsDialog(int32_t profileHRMax, int32_t hrMax, QWidget* parent,
                                 const std::vector<THeartRateRow>& heartRateRows)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Einstellungen"));

    auto* group = new QGroupBox(QStringLiteral("Maximale Herzfrequenz (Grenzen der Zonen)"), this);
    FromProfile = new QRadioButton(QStringLiteral("aus dem Profil berechnet (%1)").arg(profileHRMax), group);
    FromProfile->setObjectName(QStringLiteral("FromProfile"));
    OwnValue = new QRadioButton(QStringLiteral("eigener Wert"), group);
    OwnValue->setObjectName(QStringLiteral("OwnValue"));
    HRMaxBox = new QSpinBox(group);
    HRMaxBox->setObjectName(QStringLiteral("HRMaxBox"));
    // Wider than what is taken, so that a figure out of range is refused with its reason,
    // not swallowed key by key.
    HRMaxBox->setRange(0, 999);
    HRMaxBox->setSuffix(QStringLiteral(" /min"));
    // Needs the range set first: a spin box starts with 0 to 99 and would cut 185 down to 99.
    // Without an own value it offers the profile's figure, brought within the limits.
    HRMaxBox->setValue(hrMax > 0 ? hrMax : std::clamp(profileHRMax, kLowestHRMax, kHighestHRMax));
    (hrMax > 0 ? OwnValue : FromProfile)->setChecked(true);
    // The connection below reports only later changes, so the starting state is set by hand. The
    // two radio buttons share a parent and exclude each other, so watching one of them is enough.
    HRMaxBox->setEnabled(OwnValue->isChecked());
    connect(OwnValue, &QRadioButton::toggled, HRMaxBox, &QSpinBox::setEnabled);

    auto* own = new QHBoxLayout;
    own->addWidget(OwnValue);
    own->addWidget(HRMaxBox);
    own->addStretch(1);
    auto* rows = new QVBoxLayout(group);
    rows->addWidget(FromProfile);
    rows->addLayout(own);

    auto* dated = new QGroupBox(QStringLiteral("Herzfrequenz nach Datum (Zonen und Belastung)"), this);
    auto* note = new QLabel(QStringLiteral("Ein Training gilt nach der Zeile, die an seinem Tag gilt; davor die "
                                           "maximale Herzfrequenz oben und Ruhepuls %1.")
                                .arg(kDefaultHRRest),
                            dated);
    note->setWordWrap(true);
    RowsTable = new QTableWidget(0, 3, dated);
    RowsTable->setObjectName(QStringLiteral("HeartRateRows"));
    RowsTable->setHorizontalHeaderLabels(
        {QStringLiteral("ab Datum"), QStringLiteral("Maximum"), QStringLiteral("Ruhepuls")});
    RowsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    RowsTable->verticalHeader()->hide();
    RowsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const THeartRateRow& r : heartRateRows) addRow(r);
    AddRowButton = new QPushButton(QStringLiteral("Zeile hinzufügen"), dated);
    AddRowButton->setObjectName(QStringLiteral("AddRow"));
    RemoveRowButton = new QPushButton(QStringLiteral("Zeile entfernen"), dated);
    RemoveRowButton->setObjectName(QStringLiteral("RemoveRow"));
    // profileHRMax is captured by value, because the click comes long after the constructor's
    // parameters are gone.
    connect(AddRowButton, &QPushButton::clicked, this, [this, profileHRMax] {
        // A new row from the day after the last, with the last row's figures.
        THeartRateRow r{TDay::FromDate(2015, 1, 1), std::clamp(profileHRMax, kLowestHRMax, kHighestHRMax),
                        kDefaultHRRest};
        // Reads the table as edited so far. If the bottom row says 2015-03-01, 190 and 60, the new
        // one gets 2015-03-02, 190 and 60. With an empty table, or a bottom row whose date cannot
        // be read, the defaults above are used.
        const std::vector<THeartRateRow> now = Rows();
        if (!now.empty() && now.back().from.IsValid())
            r = {now.back().from.AddDays(1), now.back().max, now.back().rest};
        addRow(r);
        RowsTable->setCurrentCell(RowsTable->rowCount() - 1, FromColumn);
    });
    connect(RemoveRowButton, &QPushButton::clicked, this, [this] {
        // Is -1 when no cell is current, for instance in an empty table.
        const int row = RowsTable->currentRow();
        if (row >= 0) RowsTable->removeRow(row);
    });
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(AddRowButton);
    rowButtons->addWidget(RemoveRowButton);
    rowButtons->addStretch(1);
    auto* datedColumn = new QVBoxLayout(dated);
    datedColumn->addWidget(note);
    datedColumn->addWidget(RowsTable);
    datedColumn->addLayout(rowButtons);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // Leads to the checking accept() of this class, while Cancel goes straight to QDialog and
    // checks nothing.
    connect(Buttons, &QDialogButtonBox::accepted, this, &TSettingsDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(group);
    column->addWidget(dated, 1);
    column->addWidget(Buttons);
}

// The session's hrMax serves as the figure from the profile, and the shown training's HRMax() as
// the own value, if there is one.
TSettingsDialog::TSettingsDialog(const TShownTraining& shown, QWidget* parent)
    : TSettingsDialog(shown.CurrentSession().hrMax, shown.HRMax(), parent,
                      shown.CurrentSession().HeartRateSettings().Rows()) {}

void TSettingsDialog::addRow(const THeartRateRow& r) {
    const int row = RowsTable->rowCount();
    RowsTable->insertRow(row);
    RowsTable->setItem(row, FromColumn, new QTableWidgetItem(QString::fromStdString(DayText(r.from))));
    RowsTable->setItem(row, MaxColumn, new QTableWidgetItem(QString::number(r.max)));
    RowsTable->setItem(row, RestColumn, new QTableWidgetItem(QString::number(r.rest)));
}

// Rows come in table order, not sorted by date. A figure that cannot be read becomes 0, and a bad
// date stays in as an invalid day, so no row is dropped.
std::vector<THeartRateRow> TSettingsDialog::Rows() const {
    std::vector<THeartRateRow> rows;
    for (int row = 0; row < RowsTable->rowCount(); ++row)
        rows.push_back({DayFromText(cellText(*RowsTable, row, FromColumn).toStdString()),
                        cellText(*RowsTable, row, MaxColumn).toInt(), cellText(*RowsTable, row, RestColumn).toInt()});
    return rows;
}

// Stops at the first fault, going from top to bottom, and names the row counted from 1. An empty
// result means that all rows passed; an empty table passes too.
QString TSettingsDialog::RowsError() const {
    for (int row = 0; row < RowsTable->rowCount(); ++row) {
        const QString line = QStringLiteral("Zeile %1: ").arg(row + 1);
        const QString from = cellText(*RowsTable, row, FromColumn);
        if (!DayFromText(from.toStdString()).IsValid())
            return line + QStringLiteral("„%1“ ist kein Datum JJJJ-MM-TT.").arg(from);
        bool ok = false;
        const int max = cellText(*RowsTable, row, MaxColumn).toInt(&ok);
        if (!ok || !IsHRMaxSetting(max))
            return line + QStringLiteral("Das Maximum muss zwischen %1 und %2 /min liegen.")
                              .arg(kLowestHRMax)
                              .arg(kHighestHRMax);
        // ok is written anew by this call, so the result for the maximum does not carry over.
        const int rest = cellText(*RowsTable, row, RestColumn).toInt(&ok);
        if (!ok || !IsHRRestSetting(rest))
            return line + QStringLiteral("Der Ruhepuls muss zwischen %1 und %2 /min liegen.")
                              .arg(kLowestHRRest)
                              .arg(kHighestHRRest);
        // Compared only once both figures are known to be within their own limits; equal figures
        // are refused as well.
        if (rest >= max) return line + QStringLiteral("Der Ruhepuls muss unter dem Maximum liegen.");
        // Only the rows above are compared, so of two rows with the same date the lower one is
        // reported, and a row never meets itself.
        for (int other = 0; other < row; ++other)
            if (cellText(*RowsTable, other, FromColumn) == from)
                return line + QStringLiteral("Für den %1 gibt es schon eine Zeile.").arg(from);
    }
    return {};
}

// The spin box keeps its figure while the profile is chosen, so its value counts only when
// OwnValue is checked.
int32_t TSettingsDialog::HRMax() const { return OwnValue->isChecked() ? HRMaxBox->value() : 0; }

QString TSettingsDialog::HRMaxError(int value) {
    if (IsHRMaxSetting(value)) return {};
    return QStringLiteral("Die maximale Herzfrequenz muss zwischen %1 und %2 /min liegen, nicht bei %3 /min.")
        .arg(kLowestHRMax)
        .arg(kHighestHRMax)
        .arg(value);
}

// The own value is checked before the rows, and only one fault is reported at a time. On a fault
// QDialog::accept() is not reached, so the dialog stays open with the edits kept and the focus on
// the part to correct. A figure left in the disabled spin box is not checked.
void TSettingsDialog::accept() {
    const QString message = OwnValue->isChecked() ? HRMaxError(HRMaxBox->value()) : QString();
    if (!message.isEmpty()) {
        HRMaxBox->setFocus();
        // The refused figure is selected, so that typing replaces it.
        HRMaxBox->selectAll();
        return refuse(message);
    }
    const QString rows = RowsError();
    if (rows.isEmpty()) return QDialog::accept();
    RowsTable->setFocus();
    refuse(rows);
}

// Only reports the message and leaves the dialog's state alone. A ShowError that is set takes the
// place of the box, which would otherwise block until it is closed.
void TSettingsDialog::refuse(const QString& message) {
    if (ShowError) return ShowError(message);
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.exec();
}
