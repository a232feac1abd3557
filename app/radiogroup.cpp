#include "radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {
constexpr int CaptionHeightPx = 16;
constexpr int ItemLeftPx = 8;
constexpr int ItemHeightPx = 20;
} // namespace

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, const QRect &geometry,
                       QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    setGeometry(geometry);
    const int spacing = (geometry.height() - CaptionHeightPx) / qMax(1, int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        button->setObjectName(items.at(i));
        button->setGeometry(ItemLeftPx, CaptionHeightPx + i * spacing,
                            geometry.width() - 2 * ItemLeftPx, ItemHeightPx);
        m_buttons->addButton(button, i);
    }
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
