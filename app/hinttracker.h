// SPDX-License-Identifier: MIT
#ifndef TARVIK_HINTTRACKER_H
#define TARVIK_HINTTRACKER_H

#include <QObject>
#include <QString>

#include <functional>

// The application's current hint: the hint of the control under the mouse
// pointer (or of its nearest parent that has one), or of the highlighted
// menu item; empty when there is none. Reports every change.
class HintTracker : public QObject
{
    Q_OBJECT
public:
    explicit HintTracker(std::function<void(const QString &)> hintChanged, QObject *parent = nullptr);

    const QString &hint() const { return m_hint; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHint(const QString &hint);

    std::function<void(const QString &)> m_hintChanged;
    QString m_hint;
};

#endif
