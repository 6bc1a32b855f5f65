// An edit with its caption on its left, vertically centred, as one component.
// The caption is a sibling label outside the edit's own rectangle, so the
// edit's position and size are those of the edit alone; the parent's layout
// places the two side by side through MakeCell.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <initializer_list>
#include <optional>

class QLabel;
class QLayout;

class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kLabelSpacing = 3;
    static constexpr int kHeight = 22;

    // A fixed size of width × kHeight, whatever the text.
    TLabeledEdit(const QString& caption, int width, QWidget* parent);

    QLabel* EditLabel;
    void SetLabelText(const QString& caption);
    QString LabelText() const;

    // The caption, right-aligned, and the edit in one row, for a layout of the
    // parent, which takes it over.
    QLayout* MakeCell();
};

// Gives the captions of edits one below the other the width of the widest, so
// that the edits line up.
void AlignCaptions(std::initializer_list<TLabeledEdit*> column);

// A unit an input takes, with what one of it is in the field's own unit.
struct TAmountUnit {
    const char* name;  // compared whatever the case
    int64_t factor;
};

// A whole amount as a user types it into an input: digits with a decimal
// comma or point, blanks, and one of the units ("32,3 km" in a field of
// metres that also takes km: 32300). The fraction below the field's unit is
// cut off, as it always was; an empty text is 0, nothing given. No amount
// for anything else: no number, a negative one, one beyond 2147483647.
std::optional<int32_t> ParseAmount(const QString& text, std::initializer_list<TAmountUnit> units);

// Marks an edit as one the user fills in, not one of the figures read:
// a frame of its own and its hint in the tooltip.
void MarkAsInput(TLabeledEdit& edit, const QString& hint);
// Shows whether the edit's text is an amount: a red frame and why, or the hint.
void SayAmount(TLabeledEdit& edit, bool ok, const QString& problem, const QString& hint);
