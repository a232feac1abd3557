// SPDX-License-Identifier: MIT
#ifndef TARVIK_ABOUT_H
#define TARVIK_ABOUT_H

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    // programFolder: where the settings and shortcut files are kept.
    explicit TAboutBox(const QString &programFolder, QWidget *parent = nullptr);

    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Comments = nullptr;
    QLabel *ProgramFolder = nullptr;
    QPushButton *OKButton = nullptr;
};

#endif
