// SPDX-License-Identifier: MIT
#ifndef TARVIK_PAINTCOUNTER_H
#define TARVIK_PAINTCOUNTER_H

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paint events a widget receives, watching it from outside so
// that the widget under test is the class that ships.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Delivers every paint asked for so far, before returning. update() marks
// the widget dirty and posts an update request to its window; sending the
// posted events paints every dirty widget then and there. A paint that has
// not come once this returns was never asked for, however long one waited.
inline void deliverRequestedPaints()
{
    QCoreApplication::sendPostedEvents();
}

#endif
