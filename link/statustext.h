// SPDX-License-Identifier: MIT
#ifndef TARVIK_STATUSTEXT_H
#define TARVIK_STATUSTEXT_H

#include <QString>
#include <QWidget>

// One line of status text, left-aligned and centred upright. text() is the
// latest text at every moment; its paint is scheduled, and while the paint
// is held it waits for present() (a dialog calls it on its tick) or for the
// release, so that a text that changes with every block costs nothing on
// the screen.
class StatusText : public QWidget
{
    Q_OBJECT
public:
    explicit StatusText(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    void setPaintHeld(bool held);
    // Schedules the paint of a change made while the paint was held.
    void present();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_painted;
    bool m_held = false;
};

#endif
