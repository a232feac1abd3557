// SPDX-License-Identifier: MIT
#include "artwork.h"

#include <QPainter>

QPixmap tarvikPicture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    // A page of text behind.
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(Qt::white);
    const QRectF page(w * 0.05, h * 0.08, w * 0.55, h * 0.84);
    painter.drawRect(page);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    for (int line = 1; line < 7; ++line) {
        const qreal y = page.top() + page.height() * line / 7.5;
        painter.drawLine(QPointF(page.left() + 4, y), QPointF(page.right() - 4 - (line % 3) * 6, y));
    }

    // The calculator in front.
    const QRectF body(w * 0.45, h * 0.02, w * 0.5, h * 0.96);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(60, 60, 70));
    painter.drawRoundedRect(body, 4, 4);
    const QRectF display(body.left() + body.width() * 0.12, body.top() + body.height() * 0.08,
                         body.width() * 0.76, body.height() * 0.28);
    painter.setBrush(QColor(170, 190, 160));
    painter.drawRect(display);
    painter.setBrush(QColor(200, 200, 210));
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const qreal kw = body.width() * 0.15;
            const qreal kh = body.height() * 0.1;
            painter.drawRect(QRectF(body.left() + body.width() * 0.12 + column * kw * 1.35,
                                    body.top() + body.height() * 0.45 + row * kh * 1.3, kw, kh));
        }
    }
    return pixmap;
}
