// "Einstellungen": the maximum heart rate the zones of a database follow,
// either the one its profile gives or the user's own.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QDialogButtonBox;
class QRadioButton;
class QSpinBox;
class TShownTraining;

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // profileHRMax: the profile's figure; hrMax: the one in use, 0 for the profile's.
    TSettingsDialog(int32_t profileHRMax, int32_t hrMax, QWidget* parent = nullptr);
    // The figures of shown: its session's profile and its own maximum.
    explicit TSettingsDialog(const TShownTraining& shown, QWidget* parent = nullptr);

    QRadioButton* FromProfile;
    QRadioButton* OwnValue;
    QSpinBox* HRMaxBox;
    QDialogButtonBox* Buttons;

    // How an own value that is refused is reported; a message box unless set.
    std::function<void(const QString&)> ShowError;

    // The choice: 0 for the profile's figure, else the own value.
    int32_t HRMax() const;
    // Why an own value is refused, in German; empty for one that is taken.
    static QString HRMaxError(int value);

    // Keeps the dialog open while an own value is refused.
    void accept() override;
};
