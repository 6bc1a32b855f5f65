/*
 * A line edit with its caption as a sibling label, and the reading of amounts typed into it. The
 * constructor makes the label, MakeCell puts both into one row, and AlignCaptions is called on a
 * whole column once its captions are set. ParseAmount turns text into a number or nothing, and
 * SayAmount shows that outcome in the edit's frame and tooltip.
 */
#include "app/LabeledEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <cstdint>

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
    // The widest caption is known only after the first pass. With the Fixed size policy a label
    // keeps the width of its own text unless this minimum raises it.
    for (TLabeledEdit* e : column) e->EditLabel->setMinimumWidth(width);
}

std::optional<int32_t> ParseAmount(const QString& text, std::initializer_list<TAmountUnit> units) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    // Digits and at most one decimal separator, then blanks and a unit.
    qsizetype at = 0;
    int64_t mantissa = 0;
    int fraction = -1;  // digits after the separator; -1 before it
    int digits = 0;
    for (; at < t.size(); ++at) {
        const QChar c = t[at];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // Leading zeros and digits after the separator count too, which keeps the mantissa
            // below 10^15.
            if (++digits > 15) return std::nullopt;
            mantissa = mantissa * 10 + (c.unicode() - '0');
            if (fraction >= 0) ++fraction;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    // A minus sign or a lone comma ends the loop before any digit and is refused here.
    if (digits == 0) return std::nullopt;
    const QString unit = t.mid(at).trimmed();
    // Factor 0 stands for a unit not known. A second separator ends up here as well: "1,2,3"
    // leaves ",3" as its unit and is refused.
    int64_t factor = unit.isEmpty() ? 1 : 0;
    for (const TAmountUnit& u : units)
        if (unit.compare(QLatin1String(u.name), Qt::CaseInsensitive) == 0) factor = u.factor;
    if (factor == 0) return std::nullopt;
    // Whole units of the field, the rest cut off: in integers, where 32,3 km is 32300 m exactly.
    int64_t amount = mantissa * factor;  // below 10^15 times 1000: no overflow
    // "32,3 km" has mantissa 323, factor 1000 and one digit of fraction: 323000 / 10 = 32300.
    for (int k = 0; k < std::max(fraction, 0); ++k) amount /= 10;
    if (amount > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(amount);
}

void MarkAsInput(TLabeledEdit& edit, const QString& hint) {
    edit.setProperty("input", true);
    SayAmount(edit, true, QString(), hint);
}

void SayAmount(TLabeledEdit& edit, bool ok, const QString& problem, const QString& hint) {
    // Border and side padding add up to 3 px in both styles, so the text does not shift sideways
    // when the frame turns red.
    edit.setStyleSheet(ok ? QStringLiteral("QLineEdit { background: white; border: 1px solid #3a6ea5; padding: 0 2px; }")
                          : QStringLiteral("QLineEdit { background: #fff0f0; border: 2px solid #c00000; padding: 0 1px; }"));
    edit.setToolTip(ok ? hint : problem);
}
