// Any bytes as a calculator text file: the reading rule gives CR LF line
// breaks and no NUL, reading what it gave changes nothing, and the text
// survives the editor and a save unchanged.
#include "calctextedit.h"
#include "document.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

CalcTextEdit &editor()
{
    static int argc = 1;
    static char name[] = "fuzz_document";
    static char *argv[] = {name, nullptr};
    static QApplication *application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(application);
    static CalcTextEdit *edit = new CalcTextEdit;
    return *edit;
}

const QString &scratchFile()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_document_%1.hp").arg(getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray text = normalizeDocumentBytes(raw);
    check(!text.contains('\0'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\r')
            check(i + 1 < text.size() && text.at(i + 1) == '\n');
        if (text.at(i) == '\n')
            check(i > 0 && text.at(i - 1) == '\r');
    }
    check(normalizeDocumentBytes(text) == text);

    CalcTextEdit &edit = editor();
    edit.setCalculatorBytes(text);
    check(edit.calculatorBytes() == text);

    check(writeDocument(scratchFile(), text).isOk());
    const DocumentReadResult read = readDocument(scratchFile());
    check(read.status.isOk() == (text.size() <= MaxDocumentBytes));
    if (read.status.isOk())
        check(read.text == text);
    return 0;
}
