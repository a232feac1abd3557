// SPDX-License-Identifier: MIT
#ifndef TARVIK_GLYPHSTYLE_H
#define TARVIK_GLYPHSTYLE_H

#include <QProxyStyle>

// The platform's style with the program's own drawn glyphs for the buttons
// of the frame and its dialogs and for the window controls of the editor
// windows. The standard icons come from the desktop's
// icon theme, whose first lookup loads the image and icon-engine plugins:
// about 10 ms before the first paint for pictures of 16 pixels.
class GlyphStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

// The drawn glyph for a standard button picture, 16 x 16, or a null pixmap
// for the pictures the program leaves to the style.
QPixmap buttonGlyph(QStyle::StandardPixmap picture);

#endif
