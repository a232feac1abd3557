// SPDX-License-Identifier: MIT
#ifndef TARVIK_TESTFILES_H
#define TARVIK_TESTFILES_H

#include <QByteArray>
#include <QString>

#include <functional>

// Writes a fixture file whole, replacing what was there. A fixture that
// cannot be written ends the test program: nothing after it could be trusted.
void writeTestFile(const QString &path, const QByteArray &bytes);

// A file's whole contents; empty when it cannot be read.
QByteArray readTestFile(const QString &path);

// A character device for a test to name or point a link at: /dev/null or
// /dev/zero (name "null" or "zero"). Root gets a twin made in folder, so
// that a fault that replaced it could not touch the system's own; anyone
// else gets the system's, which they cannot replace.
QString deviceForTest(const QString &folder, const QString &name);

// Makes a FIFO at path and runs work on a thread of its own. Whatever opens
// the FIFO to read waits there for a writer; when work has not finished
// within ten seconds, a writer comes and goes, so that it can end, and the
// result is false.
bool finishesBesideAFifo(const QString &path, const std::function<void()> &work);

#endif
