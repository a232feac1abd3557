// SPDX-License-Identifier: MIT
// Any bytes as the help file, HTML in UTF-8. Showing it succeeds, in the one
// help window of its owner, which then holds the text a document made from
// the file's characters holds: read afresh, since another file was shown
// just before. A file of plain words shows those words in their order. Once the file is gone, showing fails with its message
// and the window keeps what it showed.
#include "helpviewer.h"

#include "scratchdir.h"

#include <QApplication>
#include <QFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWidget>

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        abortWithoutScratch();
}

struct Rig
{
    QWidget owner;
    HelpViewer help{&owner};
};

Rig &rig()
{
    static int argc = 1;
    static char name[] = "fuzz_helpfile";
    static char *argv[] = {name, nullptr};
    static QApplication *application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(application);
    static Rig *made = new Rig;
    return *made;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

bool isPlainWords(const QByteArray &bytes)
{
    bool word = false;
    for (const char byte : bytes) {
        const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9');
        if (!letter && byte != ' ')
            return false;
        word = word || letter;
    }
    return word;
}

QTextBrowser *window(Rig &r)
{
    const QList<QTextBrowser *> windows = r.owner.findChildren<QTextBrowser *>(
        QStringLiteral("HelpWindow"));
    check(windows.size() == 1);
    return windows.first();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Rig &r = rig();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = scratchPath(QStringLiteral("TARVIK.HLP"));

    writeFile(path, "<p>Shown before</p>");
    check(r.help.showFile(path).isOk());
    writeFile(path, bytes);
    check(r.help.showFile(path).isOk());
    QTextBrowser *shown = window(r);
    check(shown->isVisible());

    QTextDocument expected;
    expected.setHtml(QString::fromUtf8(bytes));
    const QString text = shown->toPlainText();
    check(text == expected.toPlainText());
    if (isPlainWords(bytes))
        check(text.simplified() == QString::fromLatin1(bytes).simplified());

    QFile::remove(path);
    const Status gone = r.help.showFile(path);
    check(!gone.isOk() && gone.errorText() == QStringLiteral("Cannot open the help file %1").arg(path));
    check(window(r)->toPlainText() == text);
    return 0;
}
