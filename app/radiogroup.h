#ifndef TARVIK_RADIOGROUP_H
#define TARVIK_RADIOGROUP_H

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A framed group of radio buttons, one above the other, of which exactly one
// is chosen: the item index, counted from 0 in the order of the items.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    // The items are placed evenly below the caption of a group of this size.
    RadioGroup(const QString &caption, const QStringList &items, const QRect &geometry,
               QWidget *parent);

    int itemIndex() const; // -1 while none is chosen
    void setItemIndex(int index);
    QList<QRadioButton *> items() const;

private:
    QButtonGroup *m_buttons = nullptr;
};

#endif
