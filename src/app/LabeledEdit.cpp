#include "LabeledEdit.h"

#include <QLabel>

TLabeledEdit::TLabeledEdit(const QString& caption, const QRect& geometry, QWidget* parent)
    : QLineEdit(parent), EditLabel(new QLabel(parent)) {
    // Plain text keeps the runs of blanks that line the "min" captions up.
    EditLabel->setTextFormat(Qt::PlainText);
    // A hidden widget gets its move event only when shown: place the label now.
    setGeometry(geometry);
    SetLabelText(caption);
}

void TLabeledEdit::SetLabelText(const QString& caption) {
    EditLabel->setText(caption);
    placeLabel();
}

QString TLabeledEdit::LabelText() const { return EditLabel->text(); }

void TLabeledEdit::placeLabel() {
    EditLabel->adjustSize();
    EditLabel->move(x() - kLabelSpacing - EditLabel->width(), y() + (height() - EditLabel->height()) / 2);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    placeLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeLabel();
}
