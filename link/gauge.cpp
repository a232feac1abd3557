// SPDX-License-Identifier: MIT
#include "gauge.h"

#include <QPainter>

#include <algorithm>

// Turns a position within a range into a filled length in pixels and draws it as two rectangles. A
// setter that alters the numbers ends in changed(), which goes on to present() unless the paint is
// held. There the length due now is compared with the one paintEvent() last stored, so
// m_paintedPixels must be set nowhere but in the paint itself.
Gauge::Gauge(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    // The bar paints every pixel of itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gauge::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    if (m_value < m_minimum || m_value > m_maximum)
        m_value = m_minimum;
    changed();
}

void Gauge::setMaximum(int maximum)
{
    // A maximum below the minimum drags the minimum down: from 0 to 100, a maximum of -5 leaves -5
    // to -5.
    setRange(std::min(m_minimum, maximum), maximum);
}

void Gauge::setValue(int value)
{
    if (value < m_minimum || value > m_maximum || value == m_value)
        return;
    m_value = value;
    changed();
}

void Gauge::setPaintHeld(bool held)
{
    m_held = held;
    if (!held)
        present();
}

void Gauge::present()
{
    if (filledPixels() != m_paintedPixels)
        update();
}

void Gauge::changed()
{
    if (!m_held)
        present();
}

int Gauge::filledPixels() const
{
    const int length = m_orientation == Qt::Horizontal ? width() : height();
    if (m_maximum == m_minimum)
        return 0;
    // Widened before multiplying, then rounded down: 33 of 0 to 100 on 150 pixels fills 49.
    return int(qint64(length) * (m_value - m_minimum) / (qint64(m_maximum) - m_minimum));
}

void Gauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    m_paintedPixels = filledPixels();
    // Across it fills from the left, upright from the bottom.
    const QRect filled = m_orientation == Qt::Horizontal
        ? QRect(0, 0, m_paintedPixels, height())
        : QRect(0, height() - m_paintedPixels, width(), m_paintedPixels);
    painter.fillRect(filled, Qt::red);
}
