#include "mdiarrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QList<QMdiSubWindow *> windows(QMdiArea *area, bool minimized)
{
    QList<QMdiSubWindow *> result;
    for (QMdiSubWindow *window : area->subWindowList(QMdiArea::CreationOrder)) {
        if (window->isVisible() && window->isMinimized() == minimized)
            result.append(window);
    }
    return result;
}

// Lays the minimized windows out and returns the height their row takes.
int placeIcons(QMdiArea *area)
{
    const QList<QMdiSubWindow *> icons = windows(area, true);
    const QSize viewport = area->viewport()->size();
    int x = 0;
    int rowHeight = 0;
    for (QMdiSubWindow *icon : icons) {
        const QSize size = icon->size();
        rowHeight = std::max(rowHeight, size.height());
        icon->move(x, viewport.height() - size.height());
        x += size.width();
    }
    return rowHeight;
}

} // namespace

void tileHorizontally(QMdiArea *area)
{
    const int iconRow = placeIcons(area);
    const QList<QMdiSubWindow *> tiles = windows(area, false);
    if (tiles.isEmpty())
        return;
    const QSize viewport = area->viewport()->size();
    const int available = std::max(1, viewport.height() - iconRow);
    const auto count = int(tiles.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *tile = tiles.at(i);
        if (tile->isMaximized())
            tile->showNormal();
        const int top = available * i / count;
        const int bottom = available * (i + 1) / count;
        tile->setGeometry(0, top, viewport.width(), bottom - top);
    }
}

void arrangeIcons(QMdiArea *area)
{
    placeIcons(area);
}
