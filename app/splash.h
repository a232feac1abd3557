// SPDX-License-Identifier: MIT
#ifndef TARVIK_SPLASH_H
#define TARVIK_SPLASH_H

#include <QWidget>

class QLabel;

// The window shown while the program creates its windows.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    TSplashForm();

    // Puts the splash on the screen; it is painted as soon as the display
    // has mapped it, now or in a later call below.
    void showNow();
    // Paints the splash if the display has mapped it since: call between
    // the steps of the work it stands in front of.
    void paintWhenMapped();
    // Sees to it that the splash has been painted and is on the screen,
    // waiting for the display if need be.
    void finish();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirmPaint();

    QLabel *m_loading = nullptr;
    // The text has been painted, and the display server has drawn it.
    bool m_painted = false;
    bool m_onScreen = false;
};

#endif
