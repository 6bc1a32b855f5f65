#include "app/LabeledEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

TLabeledEdit::TLabeledEdit(const QString& caption, int width, QWidget* parent)
    : QLineEdit(parent), EditLabel(new QLabel(parent)) {
    // Plain text keeps the runs of blanks that line the "min" captions up.
    EditLabel->setTextFormat(Qt::PlainText);
    EditLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setFixedSize(width, kHeight);
    SetLabelText(caption);
}

void TLabeledEdit::SetLabelText(const QString& caption) { EditLabel->setText(caption); }

QString TLabeledEdit::LabelText() const { return EditLabel->text(); }

QLayout* TLabeledEdit::MakeCell() {
    auto* cell = new QHBoxLayout;
    cell->setContentsMargins(0, 0, 0, 0);
    cell->setSpacing(kLabelSpacing);
    cell->addWidget(EditLabel);
    cell->addWidget(this);
    return cell;
}

void AlignCaptions(std::initializer_list<TLabeledEdit*> column) {
    int width = 0;
    for (const TLabeledEdit* e : column) width = std::max(width, e->EditLabel->sizeHint().width());
    for (TLabeledEdit* e : column) e->EditLabel->setMinimumWidth(width);
}
