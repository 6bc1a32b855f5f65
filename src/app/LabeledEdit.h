// An edit with its caption on its left, vertically centred, as one component.
// The caption is a sibling label outside the edit's own rectangle, so the
// edit's position and size are those of the edit alone; the parent's layout
// places the two side by side through MakeCell.
#pragma once

#include <QLineEdit>
#include <initializer_list>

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
