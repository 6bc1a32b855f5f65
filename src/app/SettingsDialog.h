// "Einstellungen": the maximum heart rate the zones of a database follow,
// either the one its profile gives or the user's own, and the rows "from a
// date on, this maximum and this resting heart rate" that judge each
// training by its day.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "zones/HeartRateSettings.h"

class QDialogButtonBox;
class QRadioButton;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TShownTraining;

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // profileHRMax: the profile's figure; hrMax: the one in use, 0 for the profile's.
    TSettingsDialog(int32_t profileHRMax, int32_t hrMax, QWidget* parent = nullptr,
                    const std::vector<THeartRateRow>& rows = {});
    // The figures of shown: its session's profile, its own maximum and its rows.
    explicit TSettingsDialog(const TShownTraining& shown, QWidget* parent = nullptr);

    QRadioButton* FromProfile;
    QRadioButton* OwnValue;
    QSpinBox* HRMaxBox;
    QTableWidget* RowsTable;  // "ab Datum" YYYY-MM-DD, "Maximum", "Ruhepuls"
    QPushButton* AddRowButton;
    QPushButton* RemoveRowButton;
    QDialogButtonBox* Buttons;

    // How an own value that is refused is reported; a message box unless set.
    std::function<void(const QString&)> ShowError;

    // The choice: 0 for the profile's figure, else the own value.
    int32_t HRMax() const;
    // Why an own value is refused, in German; empty for one that is taken.
    static QString HRMaxError(int value);

    // The rows as the table holds them, in its order; read once RowsError is empty.
    std::vector<THeartRateRow> Rows() const;
    // Why a row is refused, in German; empty when every row is taken.
    QString RowsError() const;

    // Keeps the dialog open while an own value is refused.
    void accept() override;

private:
    void addRow(const THeartRateRow& row);
    void refuse(const QString& message);
};
