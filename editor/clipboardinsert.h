// SPDX-License-Identifier: MIT
#ifndef TARVIK_CLIPBOARDINSERT_H
#define TARVIK_CLIPBOARDINSERT_H

#include <QByteArray>

#include <functional>

class QWidget;

// Inserts calculator text at the caret of a text control (a QPlainTextEdit
// or a QLineEdit), replacing its selection, by way of the clipboard: the
// clipboard's former text (at most 255 characters) is put back afterwards
// when it was not empty. The text ends at its first NUL, as a clipboard text
// does. A read-only control takes nothing. beforeRestore runs after the
// paste, before the clipboard is restored.
void InsertViaClipboard(QWidget *control, const QByteArray &text,
                        const std::function<void()> &beforeRestore = {});

#endif
