// SPDX-License-Identifier: MIT
#include "shortcutexpansion.h"

#include "clipboardinsert.h"
#include "shortcutkeyevent.h"
#include "shortcuttable.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

bool isReadOnly(const QWidget *control)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(control))
        return line->isReadOnly();
    const auto *text = qobject_cast<const QPlainTextEdit *>(control);
    return text && text->isReadOnly();
}

void setReadOnly(QWidget *control, bool readOnly)
{
    if (auto *line = qobject_cast<QLineEdit *>(control))
        line->setReadOnly(readOnly);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        text->setReadOnly(readOnly);
}

} // namespace

ShortCutExpansion::ShortCutExpansion(const ShortCutTable &table) : m_table(table)
{
}

bool ShortCutExpansion::Memo1KeyDown(QWidget *memo, const QKeyEvent &event)
{
    const Qt::KeyboardModifiers state = keyDownShiftState(event);
    if (!isShortCutShiftState(state)) {
        if (isReadOnly(memo))
            setReadOnly(memo, false);
        PlainKeyDown = true;
        return false;
    }
    const int key = shortCutKey(event);
    if (key == 0)
        return false;
    const QByteArray text = m_table.entry(ShortCutIndex(key, state));
    if (text.isEmpty())
        return false;
    PlainKeyDown = false;
    if (isRepeat(event)) {
        setReadOnly(memo, true); // still the press that typed the text
        return true;
    }
    InsertViaClipboard(memo, text, [memo] { setReadOnly(memo, true); });
    return true;
}

bool ShortCutExpansion::isRepeat(const QKeyEvent &event) const
{
    return event.isAutoRepeat()
        || (event.timestamp() != 0 && event.key() == m_lastKeyUp && event.timestamp() == m_lastKeyUpTime);
}

void ShortCutExpansion::Memo1KeyUp(QWidget *memo, const QKeyEvent &event)
{
    // X11 reports a held key as pairs of key-up and key-down marked as
    // auto-repeated; only the real key-up ends the press.
    if (event.isAutoRepeat())
        return;
    m_lastKeyUp = event.key();
    m_lastKeyUpTime = event.timestamp();
    if (!PlainKeyDown && isReadOnly(memo))
        setReadOnly(memo, false);
}
