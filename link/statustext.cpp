// SPDX-License-Identifier: MIT
#include "statustext.h"

#include <QPainter>

StatusText::StatusText(QWidget *parent) : QWidget(parent)
{
}

void StatusText::setText(const QString &text)
{
    m_text = text;
    if (!m_held)
        present();
}

void StatusText::setPaintHeld(bool held)
{
    m_held = held;
    if (!held)
        present();
}

void StatusText::present()
{
    if (m_text != m_painted)
        update();
}

void StatusText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    m_painted = m_text;
}
