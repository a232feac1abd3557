#include "comset.h"

#include <QCheckBox>

TComSettingsForm::TComSettingsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ComSettingsForm"));
    setWindowTitle(QStringLiteral("Change Tarvik settings"));
    CharSetCheck = new QCheckBox(QStringLiteral("Character set always on top"), this);
    CharSetCheck->setObjectName(QStringLiteral("CharSetCheck"));
    CharSetCheck->setChecked(true);
    ShowSetStart = new QCheckBox(QStringLiteral("Show Character set at start"), this);
    ShowSetStart->setObjectName(QStringLiteral("ShowSetStart"));
    ShowSetStart->setChecked(true);
}
