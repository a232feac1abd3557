// SPDX-License-Identifier: MIT
#ifndef TARVIK_FORMBUTTON_H
#define TARVIK_FORMBUTTON_H

#include <QStyle>

#include <optional>

class QPushButton;
class QRect;
class QString;
class QWidget;

// A push button of a form, named so that tests find it as a user would: its
// caption, its place and size in the parent's client pixels and, when given,
// an icon of the style. autoDefault: whether it answers Enter while it has
// the focus (an auto-default button); otherwise Enter goes to the dialog's
// default button.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry,
                        bool autoDefault, std::optional<QStyle::StandardPixmap> icon = std::nullopt);

#endif
