// SPDX-License-Identifier: MIT
#ifndef TARVIK_FRAMEKEYS_H
#define TARVIK_FRAMEKEYS_H

#include <QKeySequence>
#include <QList>
#include <QObject>

// Lets the frame's menu shortcuts win over the focused control. Text
// controls claim keys such as Ctrl+X for their own use; refusing that claim
// makes the key run the frame's command and never reach the control.
class FrameKeys : public QObject
{
    Q_OBJECT
public:
    explicit FrameKeys(QList<QKeySequence> keys, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QKeySequence> m_keys;
};

#endif
