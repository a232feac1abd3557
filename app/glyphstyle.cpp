// SPDX-License-Identifier: MIT
#include "glyphstyle.h"

#include "artwork.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Paints a set of Qt's standard icons on a 16 by 16 pixel grid and leaves the others to the
// underlying style. The icon request goes to buttonGlyph, which picks a drawing function, hands it
// a painter on a cleared pixmap and returns the result; a null pixmap means there is no glyph
// here. The drawing functions share nothing but that painter, which is new for each glyph. Their
// coordinates are fixed grid positions, so changing GlyphPx alone resizes the canvas and not the
// drawings.
constexpr int GlyphPx = 16;

void drawPage(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // Half coordinates put a 1-pixel pen in the middle of a pixel: a line at x = 3.5 covers 3 to 4
    // and stays sharp under antialiasing. On whole numbers it would blur over two pixels.
    p.drawPolygon(QPolygonF({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}}));
    p.drawPolyline(QPolygonF({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}));
}

void drawFolder(QPainter &p)
{
    p.setPen(QPen(QColor(128, 96, 0), 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawPolygon(QPolygonF({{1.5, 3.5}, {5.5, 3.5}, {6.5, 4.5}, {12.5, 4.5}, {12.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(QColor(255, 224, 120));
    // The front flap goes on last, so it covers the lower part of the back.
    p.drawPolygon(QPolygonF({{3.5, 7.5}, {14.5, 7.5}, {12.5, 13.5}, {1.5, 13.5}}));
}

void drawCross(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void drawFloppy(QPainter &p)
{
    p.setPen(QPen(QColor(0, 0, 96), 1));
    p.setBrush(QColor(40, 70, 170));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void drawScreen(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(QRectF(1.5, 1.5, 13, 10));
    p.setBrush(QColor(170, 190, 160));
    p.drawRect(QRectF(3.5, 3.5, 9, 6));
    p.drawLine(QPointF(8, 12), QPointF(8, 14));
    p.drawLine(QPointF(4, 14.5), QPointF(12, 14.5));
}

// An arrow to the right (towards the calculator), or mirrored.
void drawArrow(QPainter &p, bool left)
{
    if (left) {
        // Together these map x to 16 - x, so the tip at 14.5 lands at 1.5. With the scale alone
        // the arrow would fall at negative x, off the pixmap. Nothing restores the transform, as
        // the painter serves this one glyph.
        p.translate(GlyphPx, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(0, 96, 0), 1));
    p.setBrush(left ? QColor(60, 110, 200) : QColor(40, 170, 60));
    p.drawPolygon(QPolygonF(
        {{1.5, 5.5}, {8.5, 5.5}, {8.5, 1.5}, {14.5, 8}, {8.5, 14.5}, {8.5, 10.5}, {1.5, 10.5}}));
}

void drawStop(QPainter &p)
{
    p.setPen(QPen(QColor(128, 0, 0), 1));
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    // Without a pen the bar fills exactly 8 by 2 pixels; the red pen would outline it.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 7, 8, 2));
}

void drawList(QPainter &p)
{
    p.setPen(QPen(QColor(0, 0, 128), 1));
    for (int row = 0; row < 4; ++row) {
        // Rows lie at 3.5, 6.5, 9.5 and 12.5; the last box ends at 13.5, inside the grid.
        const qreal y = 3.5 + row * 3;
        p.drawRect(QRectF(1.5, y - 1, 2, 2));
        p.drawLine(QPointF(6, y), QPointF(14, y));
    }
}

void drawCheck(QPainter &p)
{
    p.setPen(QPen(QColor(0, 140, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{2.5, 8.5}, {6, 12}, {13.5, 3.5}}));
}

void drawChevron(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1.5));
    for (const qreal x : {4.0, 9.0}) {
        p.drawPolyline(QPolygonF({{x, 4}, {x + 3.5, 8}, {x, 12}}));
    }
}

// The window controls of an editor window's system menu.
void drawMinimise(QPainter &p)
{
    p.fillRect(QRectF(3, 10, 10, 3), Qt::black);
}

void drawMaximise(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    // Keeps the inside of the window transparent.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
    p.fillRect(QRectF(3.5, 3.5, 9, 2), Qt::black);
}

void drawRestore(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The rear window comes first, so that the white fill of the front one hides the corner it
    // overlaps.
    p.drawRect(QRectF(5.5, 2.5, 8, 7));
    p.drawRect(QRectF(2.5, 6.5, 8, 7));
    p.fillRect(QRectF(2.5, 6.5, 8, 2), Qt::black);
}

} // namespace

QPixmap buttonGlyph(QStyle::StandardPixmap picture)
{
    // A window's system-menu button shows the program's picture.
    if (picture == QStyle::SP_TitleBarMenuButton)
        return tarvikPicture(QSize(GlyphPx, GlyphPx));
    // A plain function pointer is enough because the lambdas below capture nothing; they only fix
    // the colour or the direction.
    void (*draw)(QPainter &) = nullptr;
    switch (picture) {
    case QStyle::SP_FileIcon:
        draw = drawPage;
        break;
    case QStyle::SP_DialogOpenButton:
    case QStyle::SP_DirOpenIcon:
        draw = drawFolder;
        break;
    case QStyle::SP_DialogCloseButton:
    case QStyle::SP_TitleBarCloseButton:
        draw = [](QPainter &p) { drawCross(p, Qt::black); };
        break;
    case QStyle::SP_DialogCancelButton:
        draw = [](QPainter &p) { drawCross(p, QColor(200, 0, 0)); };
        break;
    case QStyle::SP_DialogSaveButton:
        draw = drawFloppy;
        break;
    case QStyle::SP_ComputerIcon:
        draw = drawScreen;
        break;
    case QStyle::SP_ArrowRight:
        draw = [](QPainter &p) { drawArrow(p, false); };
        break;
    case QStyle::SP_ArrowLeft:
        draw = [](QPainter &p) { drawArrow(p, true); };
        break;
    case QStyle::SP_BrowserStop:
        draw = drawStop;
        break;
    case QStyle::SP_FileDialogDetailedView:
        draw = drawList;
        break;
    case QStyle::SP_DialogOkButton:
        draw = drawCheck;
        break;
    case QStyle::SP_ToolBarHorizontalExtensionButton:
        draw = drawChevron;
        break;
    case QStyle::SP_TitleBarMinButton:
        draw = drawMinimise;
        break;
    case QStyle::SP_TitleBarMaxButton:
        draw = drawMaximise;
        break;
    case QStyle::SP_TitleBarNormalButton:
        draw = drawRestore;
        break;
    default:
        // The null pixmap tells standardIcon to ask the base style.
        return {};
    }
    QPixmap pixmap(GlyphPx, GlyphPx);
    // A new pixmap's content is undefined, so it is cleared before the glyph is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

QIcon GlyphStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                               const QWidget *widget) const
{
    const QPixmap glyph = buttonGlyph(standardIcon);
    if (glyph.isNull())
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon(glyph);
}
