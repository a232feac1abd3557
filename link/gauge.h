// SPDX-License-Identifier: MIT
#ifndef TARVIK_GAUGE_H
#define TARVIK_GAUGE_H

#include <QWidget>

// A progress bar: red on the button-face colour, no border, no text. A
// position outside minimum to maximum is ignored. Setting a position never
// paints at once: the paint is scheduled, and only when the filled part
// changes by a whole pixel. While the paint is held, changes wait for
// present() (a dialog calls it on its tick) or for the release.
class Gauge : public QWidget
{
    Q_OBJECT
public:
    explicit Gauge(Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }

    // A position outside the new range goes back to the minimum.
    void setRange(int minimum, int maximum);
    void setMaximum(int maximum);
    void setValue(int value);

    void setPaintHeld(bool held);
    // Schedules the paint of a change made while the paint was held.
    void present();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The filled length in pixels along the bar.
    int filledPixels() const;
    void changed();

    Qt::Orientation m_orientation;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = 0;
    bool m_held = false;
    int m_paintedPixels = -1;
};

#endif
