#include "app/SettingsDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ShownTraining.h"
#include "data/Session.h"
#include "zones/Zones.h"

TSettingsDialog::TSettingsDialog(int32_t profileHRMax, int32_t hrMax, QWidget* parent) : QDialog(parent) {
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
    HRMaxBox->setValue(hrMax > 0 ? hrMax : std::clamp(profileHRMax, kLowestHRMax, kHighestHRMax));
    (hrMax > 0 ? OwnValue : FromProfile)->setChecked(true);
    HRMaxBox->setEnabled(OwnValue->isChecked());
    connect(OwnValue, &QRadioButton::toggled, HRMaxBox, &QSpinBox::setEnabled);

    auto* own = new QHBoxLayout;
    own->addWidget(OwnValue);
    own->addWidget(HRMaxBox);
    own->addStretch(1);
    auto* rows = new QVBoxLayout(group);
    rows->addWidget(FromProfile);
    rows->addLayout(own);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &TSettingsDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(group);
    column->addStretch(1);
    column->addWidget(Buttons);
}

TSettingsDialog::TSettingsDialog(const TShownTraining& shown, QWidget* parent)
    : TSettingsDialog(shown.CurrentSession().hrMax, shown.HRMax(), parent) {}

int32_t TSettingsDialog::HRMax() const { return OwnValue->isChecked() ? HRMaxBox->value() : 0; }

QString TSettingsDialog::HRMaxError(int value) {
    if (IsHRMaxSetting(value)) return {};
    return QStringLiteral("Die maximale Herzfrequenz muss zwischen %1 und %2 /min liegen, nicht bei %3 /min.")
        .arg(kLowestHRMax)
        .arg(kHighestHRMax)
        .arg(value);
}

void TSettingsDialog::accept() {
    const QString message = OwnValue->isChecked() ? HRMaxError(HRMaxBox->value()) : QString();
    if (message.isEmpty()) return QDialog::accept();
    HRMaxBox->setFocus();
    HRMaxBox->selectAll();
    if (ShowError) return ShowError(message);
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.exec();
}
