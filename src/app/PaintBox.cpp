/*
 * Paints through the owner's callback.
 */
#include "app/PaintBox.h"

#include <QPainter>

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The painter ends on return, so OnPaint must not keep it.
    if (OnPaint) OnPaint(painter);
}
