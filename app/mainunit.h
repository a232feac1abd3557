#ifndef TARVIK_MAINUNIT_H
#define TARVIK_MAINUNIT_H

#include <QMainWindow>

// The MDI frame.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
};

#endif
