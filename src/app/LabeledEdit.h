// An edit with its caption on its left, vertically centred, as one component.
// The caption is a sibling label outside the edit's own rectangle, so the
// edit's position and size are those of the edit alone.
#pragma once

#include <QLineEdit>

class QLabel;

class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kLabelSpacing = 3;

    TLabeledEdit(const QString& caption, const QRect& geometry, QWidget* parent);

    QLabel* EditLabel;
    void SetLabelText(const QString& caption);
    QString LabelText() const;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabel();
};
