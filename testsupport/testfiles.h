#ifndef TARVIK_TESTFILES_H
#define TARVIK_TESTFILES_H

#include <QByteArray>
#include <QString>

// Writes a fixture file whole, replacing what was there. A fixture that
// cannot be written ends the test program: nothing after it could be trusted.
void writeTestFile(const QString &path, const QByteArray &bytes);

// A file's whole contents; empty when it cannot be read.
QByteArray readTestFile(const QString &path);

#endif
