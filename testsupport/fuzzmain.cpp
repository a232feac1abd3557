// SPDX-License-Identifier: MIT
// The regression run of a fuzz target without libFuzzer: feeds the target
// each file named on the command line, and every file in each directory
// named, once, in name order. A directory that does not exist holds no
// inputs; a run that finds no input at all fails, so that a wrong path
// cannot pass unseen. A broken promise aborts inside the target.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

QStringList inputsOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {path};
    if (!info.isDir())
        return {};
    QStringList files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList inputs;
    for (int i = 1; i < argc; ++i)
        inputs << inputsOf(QFile::decodeName(argv[i]));
    for (const QString &input : inputs) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(input));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::printf("%s (%lld bytes)\n", qPrintable(input), static_cast<long long>(bytes.size()));
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                               size_t(bytes.size()));
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "No inputs found\n");
        return 1;
    }
    std::printf("%lld inputs passed\n", static_cast<long long>(inputs.size()));
    return 0;
}
