// SPDX-License-Identifier: MIT
#include "clipboardinsert.h"

#include "calculatorcodes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

void InsertViaClipboard(QWidget *control, const QByteArray &text,
                        const std::function<void()> &beforeRestore)
{
    constexpr qsizetype MaxSavedText = 255;
    QClipboard *clipboard = QGuiApplication::clipboard();
    QString saved;
    if (const QMimeData *data = clipboard->mimeData(); data && data->hasText())
        saved = data->text().left(MaxSavedText);

    const qsizetype nul = text.indexOf('\0');
    clipboard->setText(calculatorBytesToClipboardText(nul >= 0 ? text.left(nul) : text));

    if (auto *editor = qobject_cast<QPlainTextEdit *>(control))
        editor->paste();
    else if (auto *line = qobject_cast<QLineEdit *>(control); line && !line->isReadOnly())
        line->paste(); // unlike the plain text edit's, QLineEdit's paste ignores read-only

    if (beforeRestore)
        beforeRestore();
    if (!saved.isEmpty())
        clipboard->setText(saved);
}
