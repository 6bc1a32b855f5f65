/*
 * Draws a row of tabs that scrolls sideways and keeps one of them current. Texts and widths are
 * parallel lists, and positions are not stored: painting, hit testing and tabRect each add up
 * widths starting at first_, so they agree on where a tab lies. Mouse and keys select through
 * setCurrentIndex, which scrolls the tab into view before it emits currentChanged. Whatever alters
 * the tabs, the widget's width or first_ must end in updateButtons, which pulls first_ back into
 * range and sets up the arrows.
 */
#include "app/TabStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {
constexpr int kPadding = 12;
}

TTabStrip::TTabStrip(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    left_ = new QToolButton(this);
    right_ = new QToolButton(this);
    left_->setArrowType(Qt::LeftArrow);
    right_->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {left_, right_}) {
        // Holding an arrow down keeps scrolling; scrollTo clamps, so the repeats stop harmlessly
        // at either end.
        b->setAutoRepeat(true);
        // The focus stays on the strip, so the arrow keys still work after a click here.
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }
    connect(left_, &QToolButton::clicked, this, [this] { scrollTo(first_ - 1); });
    connect(right_, &QToolButton::clicked, this, [this] { scrollTo(first_ + 1); });
}

int TTabStrip::addTab(const QString& text) {
    texts_.append(text);
    widths_.push_back(fontMetrics().horizontalAdvance(text) + 2 * kPadding);
    updateButtons();
    update();
    const int index = count() - 1;
    // The first tab of an empty strip becomes current by itself; listeners hear of it before the
    // caller has the returned index.
    if (current_ < 0) {
        current_ = index;
        emit currentChanged(index);
    }
    return index;
}

void TTabStrip::removeTab(int index) {
    if (index < 0 || index >= count()) return;
    texts_.removeAt(index);
    widths_.erase(widths_.begin() + index);
    // The selection stays on its tab where it can: with 2 current, removing 0 makes it 1. Removing
    // 2 itself keeps the number for the tab that moves up, or steps back to 1 if 2 was the last.
    // That is why the signal also goes out when the number is unchanged but its tab is gone.
    const int before = current_;
    if (count() == 0)
        current_ = -1;
    else if (index < current_ || current_ >= count())
        current_ = current_ - 1;
    updateButtons();
    update();
    if (current_ != before || index == before) emit currentChanged(current_);
}

QString TTabStrip::tabText(int index) const { return index >= 0 && index < count() ? texts_[index] : QString(); }

void TTabStrip::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == current_) return;
    current_ = index;
    makeVisible(index);
    update();
    emit currentChanged(index);
}

int TTabStrip::tabHeight() const { return fontMetrics().height() + kPadding; }

QSize TTabStrip::sizeHint() const { return QSize(200, tabHeight()); }
QSize TTabStrip::minimumSizeHint() const { return QSize(2 * tabHeight(), tabHeight()); }

// isHidden tells what updateButtons asked for even before the window is shown, when isVisible
// would still be false.
int TTabStrip::stripWidth() const { return left_->isHidden() ? width() : width() - 2 * tabHeight(); }

bool TTabStrip::allFit() const {
    // Adding up stops as soon as the row is full, so this costs what is shown.
    int x = 0;
    for (int w : widths_) {
        x += w;
        if (x > width()) return false;
    }
    return true;
}

int TTabStrip::lastFirst() const {
    if (allFit()) return 0;
    // Scrolling ends when the last tab is fully in view, the strip filled up to it.
    const int room = width() - 2 * tabHeight();
    // Counts back from the end: five tabs of 100 in a room of 240 take in tabs 4 and 3, and the
    // third would make 300, so the row starts at 3 at the latest.
    int first = count();
    int x = 0;
    while (first > 0 && x + widths_[static_cast<size_t>(first - 1)] <= room) x += widths_[static_cast<size_t>(--first)];
    // A last tab wider than the room leaves first at count(); it still has to be shown.
    return std::min(first, count() - 1);
}

// A tab cut off by the strip's end is returned at its full width; one that starts beyond it is
// empty.
QRect TTabStrip::tabRect(int index) const {
    if (index < first_ || index >= count()) return QRect();
    int x = 0;
    for (int i = first_; i < index; ++i) {
        x += widths_[static_cast<size_t>(i)];
        if (x >= stripWidth()) return QRect();
    }
    return QRect(x, 0, widths_[static_cast<size_t>(index)], tabHeight());
}

int TTabStrip::tabAt(const QPoint& pos) const {
    if (pos.y() < 0 || pos.y() >= tabHeight() || pos.x() >= stripWidth()) return -1;
    int x = 0;
    for (int i = first_; i < count(); ++i) {
        x += widths_[static_cast<size_t>(i)];
        if (pos.x() < x) return i;
    }
    return -1;
}

void TTabStrip::scrollTo(int first) {
    first_ = std::clamp(first, 0, std::max(0, lastFirst()));
    updateButtons();
    update();
}

void TTabStrip::makeVisible(int index) {
    if (index < first_) {
        scrollTo(index);
        return;
    }
    // Move the start right until the tab ends inside the strip.
    int x = 0;
    for (int i = first_; i <= index; ++i) x += widths_[static_cast<size_t>(i)];
    // With tabs of 100, a strip of 240 and first_ at 0, reaching tab 3 means 400, then 300, then
    // 200: the row starts at 2. A tab wider than the strip ends up at its left edge.
    int first = first_;
    while (x > stripWidth() && first < index) x -= widths_[static_cast<size_t>(first++)];
    if (first != first_) scrollTo(first);
}

void TTabStrip::updateButtons() {
    const int last = lastFirst();
    first_ = std::min(first_, last);  // a wider strip shows more on the left
    const bool scroll = !allFit() || first_ > 0;
    const int h = tabHeight();
    left_->setGeometry(width() - 2 * h, 0, h, h);
    right_->setGeometry(width() - h, 0, h, h);
    left_->setVisible(scroll);
    right_->setVisible(scroll);
    left_->setEnabled(first_ > 0);
    right_->setEnabled(first_ < last);
}

void TTabStrip::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    const int limit = stripWidth();
    int x = 0;
    for (int i = first_; i < count() && x < limit; ++i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.text = texts_[i];
        opt.rect = QRect(x, 0, widths_[static_cast<size_t>(i)], tabHeight());
        // Judged by the place in the whole row, so a scrolled row's leftmost tab is drawn as a
        // middle one.
        opt.position = count() == 1       ? QStyleOptionTab::OnlyOneTab
                       : i == 0           ? QStyleOptionTab::Beginning
                       : i == count() - 1 ? QStyleOptionTab::End
                                          : QStyleOptionTab::Middle;
        if (i == current_) opt.state |= QStyle::State_Selected;
        if (i == current_ && hasFocus()) opt.state |= QStyle::State_HasFocus;
        // The last tab drawn may be wider than what is left; the clip keeps it out of the arrows'
        // area.
        p.setClipRect(QRect(0, 0, limit, height()));
        p.drawControl(QStyle::CE_TabBarTab, opt);
        x += widths_[static_cast<size_t>(i)];
    }
}

void TTabStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = tabAt(event->position().toPoint());
    if (index >= 0) setCurrentIndex(index);
}

// At either end the key goes to the base class, which leaves it to the parent.
void TTabStrip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left && current_ > 0)
        setCurrentIndex(current_ - 1);
    else if (event->key() == Qt::Key_Right && current_ + 1 < count())
        setCurrentIndex(current_ + 1);
    else
        QWidget::keyPressEvent(event);
}

void TTabStrip::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a usual wheel, positive when turned away from the user: 240
    // moves two tabs to the left.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) scrollTo(first_ - steps);
}

void TTabStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateButtons();
}
