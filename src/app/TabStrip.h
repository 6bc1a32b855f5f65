// The row of training tabs. Each tab is measured once when it is added and the
// row is laid out only when painted, so filling it with thousands of trainings
// grows linearly; QTabBar lays every tab out again at each insert.
#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class QToolButton;

class TTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TTabStrip(QWidget* parent = nullptr);

    int addTab(const QString& text);
    void removeTab(int index);
    int count() const { return static_cast<int>(texts_.size()); }
    QString tabText(int index) const;
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    QRect tabRect(int index) const;  // in widget coordinates; empty when scrolled away
    int tabAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int tabHeight() const;
    int stripWidth() const;  // what is left of the width beside the scroll buttons
    bool allFit() const;     // every tab within the width, no scroll buttons needed
    int lastFirst() const;   // the rightmost start of the row
    void scrollTo(int first);
    void makeVisible(int index);
    void updateButtons();

    QStringList texts_;
    std::vector<int> widths_;
    int current_ = -1;
    int first_ = 0;  // the leftmost tab shown
    QToolButton* left_;
    QToolButton* right_;
};
