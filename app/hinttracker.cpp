// SPDX-License-Identifier: MIT
#include "hinttracker.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QWidget>

HintTracker::HintTracker(std::function<void(const QString &)> hintChanged, QObject *parent)
    : QObject(parent), m_hintChanged(std::move(hintChanged))
{
}

bool HintTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Sent by menus for the highlighted item, empty for one without a hint.
        setHint(static_cast<QStatusTipEvent *>(event)->tip());
    } else if (event->type() == QEvent::Enter && watched->isWidgetType()) {
        // The pointer is over the menu bar also when a menu it opened closes;
        // an item still highlighted there keeps its hint.
        if (auto *bar = qobject_cast<QMenuBar *>(watched); bar && bar->activeAction()) {
            setHint(bar->activeAction()->statusTip());
            return QObject::eventFilter(watched, event);
        }
        QString hint;
        for (auto *widget = static_cast<QWidget *>(watched); widget && hint.isEmpty();
             widget = widget->parentWidget())
            hint = widget->statusTip();
        setHint(hint);
    }
    return QObject::eventFilter(watched, event);
}

void HintTracker::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    m_hintChanged(hint);
}
