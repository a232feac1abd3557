// SPDX-License-Identifier: MIT
#include "formbutton.h"

#include <QPushButton>
#include <QRect>
#include <QString>

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry,
                        bool autoDefault, std::optional<QStyle::StandardPixmap> icon)
{
    auto *button = new QPushButton(caption, parent);
    if (icon)
        button->setIcon(parent->style()->standardIcon(*icon));
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(autoDefault);
    return button;
}
