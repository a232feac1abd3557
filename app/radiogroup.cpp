// SPDX-License-Identifier: MIT
#include "radiogroup.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {
constexpr int ItemLeftPx = 8;
constexpr int ItemHeightPx = 20;
} // namespace

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, const QRect &geometry,
                       QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        button->setObjectName(items.at(i));
        m_buttons->addButton(button, i);
        button->installEventFilter(this);
    }
    setGeometry(geometry);
    placeItems();
    connect(m_buttons, &QButtonGroup::idToggled, this, [this] { updateTabStop(); });
    updateTabStop();
}

// The items share the room below the caption evenly, each in the middle of
// its share. The caption's height is the style's and the font's: the items
// move whenever either changes.
void RadioGroup::placeItems()
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect room = style()->subControlRect(QStyle::CC_GroupBox, &option,
                                               QStyle::SC_GroupBoxContents, this);
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    if (buttons.isEmpty())
        return;
    const int share = room.height() / int(buttons.size());
    const int height = qMin(ItemHeightPx, share);
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setGeometry(ItemLeftPx, room.top() + i * share + (share - height) / 2,
                                   width() - 2 * ItemLeftPx, height);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    placeItems();
}

void RadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        placeItems();
}

void RadioGroup::updateTabStop()
{
    const QList<QAbstractButton *> buttons = m_buttons->buttons();
    QAbstractButton *stop = m_buttons->checkedButton();
    if (!stop && !buttons.isEmpty())
        stop = buttons.constFirst();
    for (QAbstractButton *button : buttons)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool RadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        int step = 0;
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
            step = -1;
        else if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
            step = 1;
        const int from = m_buttons->id(qobject_cast<QAbstractButton *>(watched));
        const int count = int(m_buttons->buttons().size());
        if (step != 0 && from >= 0 && !(key->modifiers() & ~Qt::KeypadModifier)) {
            QAbstractButton *next = m_buttons->button((from + step + count) % count);
            next->setFocus(Qt::OtherFocusReason);
            next->click();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
}

QList<QRadioButton *> RadioGroup::items() const
{
    return findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
}
