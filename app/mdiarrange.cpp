// SPDX-License-Identifier: MIT
#include "mdiarrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace {

QList<QMdiSubWindow *> windows(QMdiArea *area, bool minimized,
                               QMdiArea::WindowOrder order = QMdiArea::CreationOrder)
{
    QList<QMdiSubWindow *> result;
    for (QMdiSubWindow *window : area->subWindowList(order)) {
        if (window->isVisible() && window->isMinimized() == minimized)
            result.append(window);
    }
    return result;
}

// Lays the minimized windows out in rows from the bottom-left, a row
// filled before the next one up starts, and returns the height they take.
int placeIcons(QMdiArea *area)
{
    const QList<QMdiSubWindow *> icons = windows(area, true);
    const QSize viewport = area->viewport()->size();
    int x = 0;
    int rowBottom = viewport.height();
    int rowHeight = 0;
    for (QMdiSubWindow *icon : icons) {
        const QSize size = icon->size();
        if (x > 0 && x + size.width() > viewport.width()) {
            rowBottom -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        icon->move(x, rowBottom - size.height());
        x += size.width();
    }
    return viewport.height() - rowBottom + rowHeight;
}

int captionHeight(QMdiSubWindow *window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    return std::max(1, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window));
}

} // namespace

void tileHorizontally(QMdiArea *area)
{
    const int iconRows = placeIcons(area);
    const QList<QMdiSubWindow *> tiles = windows(area, false);
    if (tiles.isEmpty())
        return;
    const QSize viewport = area->viewport()->size();
    const int available = std::max(1, viewport.height() - iconRows);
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

void cascade(QMdiArea *area)
{
    const int iconRows = placeIcons(area);
    // From the back to the front: the front window stays in front, last.
    const QList<QMdiSubWindow *> cascaded = windows(area, false, QMdiArea::StackingOrder);
    if (cascaded.isEmpty())
        return;
    const int step = captionHeight(cascaded.constFirst());
    const QSize available(area->viewport()->width(), std::max(1, area->viewport()->height() - iconRows));
    // At most a third of the height in captions; more windows start again
    // from the top-left.
    const int steps = std::min(int(cascaded.size()) - 1, available.height() / (3 * step));
    const QSize size(std::max(1, available.width() - steps * step),
                     std::max(1, available.height() - steps * step));
    for (int i = 0; i < cascaded.size(); ++i) {
        QMdiSubWindow *window = cascaded.at(i);
        if (window->isMaximized())
            window->showNormal();
        const int offset = step * (i % (steps + 1));
        window->setGeometry(offset, offset, size.width(), size.height());
        window->raise();
    }
}

void arrangeIcons(QMdiArea *area)
{
    placeIcons(area);
}
