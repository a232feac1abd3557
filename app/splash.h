#ifndef TARVIK_SPLASH_H
#define TARVIK_SPLASH_H

#include <QWidget>

// The window shown while the program creates its windows.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    TSplashForm();

    // Shows and paints the splash at once, before anything else happens.
    void showNow();
};

#endif
