#ifndef TARVIK_COMSET_H
#define TARVIK_COMSET_H

#include <QDialog>

class QCheckBox;

// The settings dialog; it holds the settings record for the whole run.
// The two check boxes are themselves the stored values.
class TComSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TComSettingsForm(QWidget *parent = nullptr);

    quint8 ComPort = 0;
    quint8 BaudRate = 3;
    QString DefaultDir;

    QCheckBox *CharSetCheck = nullptr;
    QCheckBox *ShowSetStart = nullptr;
};

#endif
