// SPDX-License-Identifier: MIT
#ifndef TARVIK_RADIOGROUP_H
#define TARVIK_RADIOGROUP_H

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A framed group of radio buttons, one above the other, of which exactly one
// is chosen: the item index, counted from 0 in the order of the items.
//
// As one control of the keyboard: Tab enters the group at the chosen item
// (only that one takes Tab focus), and the arrow keys move to the item
// before or after, wrapping round, and choose it.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    // The items are placed evenly below the caption of a group of this size.
    RadioGroup(const QString &caption, const QStringList &items, const QRect &geometry, QWidget *parent);

    int itemIndex() const; // -1 while none is chosen
    void setItemIndex(int index);
    QList<QRadioButton *> items() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateTabStop();
    void placeItems();

    QButtonGroup *m_buttons = nullptr;
};

#endif
