#include "windowgeometry.h"

#include <QTimer>
#include <QWidget>

namespace {

QSize borderSize(const QWidget *window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

} // namespace

QRect outerNormalGeometry(const QWidget *window)
{
    if (!window->isMinimized())
        return window->frameGeometry();
    const QRect normal = window->normalGeometry();
    const QPoint border = window->geometry().topLeft() - window->frameGeometry().topLeft();
    return QRect(normal.topLeft() - border, normal.size() + borderSize(window));
}

void setOuterGeometry(QWidget *window, const QRect &outer)
{
    window->move(outer.topLeft());
    window->resize(outer.size() - borderSize(window));
    if (window->isVisible())
        return;
    QTimer::singleShot(0, window, [window, outer] {
        const QSize border = borderSize(window);
        if (!border.isEmpty() && window->frameGeometry().size() != outer.size())
            window->resize(outer.size() - border);
    });
}
