// The journal entry of the training shown, edited in place: title, sport and
// rating on one line, the tags and the notes below. What is typed is saved when
// the field is left, or before another training is shown; there is no button
// to forget.
#pragma once

#include <QDockWidget>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TShownTraining;

class TJournalDock : public QDockWidget {
    Q_OBJECT
public:
    explicit TJournalDock(TShownTraining& shown, QWidget* parent = nullptr);
    // Shows the dock and puts the cursor into the title ("Bearbeiten …").
    void Edit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();  // the fields from the entry of the training shown
    void save();  // the fields into the entry of the training they belong to
    TShownTraining& shown_;
    int64_t index_ = -1;  // the training the fields belong to
    bool filling_ = false;
    QLineEdit* title_;
    QComboBox* sport_;
    QComboBox* rating_;
    QLineEdit* tags_;
    QPlainTextEdit* notes_;
};
