// SPDX-License-Identifier: MIT
#ifndef TARVIK_PLATFORMTEXTS_H
#define TARVIK_PLATFORMTEXTS_H

#include <QCoreApplication>
#include <QString>

// What the standard boxes and the settings file say to the user, in one
// place so that a translation can follow.
class PlatformTexts
{
    Q_DECLARE_TR_FUNCTIONS(PlatformTexts)
public:
    static QString confirm() { return tr("Confirm"); }
    static QString warning() { return tr("Warning"); }
    static QString ok() { return tr("OK"); }
    static QString cancel() { return tr("&Cancel"); }
    static QString yes() { return tr("&Yes"); }
    static QString no() { return tr("&No"); }
    static QString unableToWrite(const QString &path) { return tr("Unable to write to %1").arg(path); }
    // Every file the program writes says so when it cannot.
    static QString cannotCreateFile(const QString &path)
    {
        return tr("Cannot create file %1").arg(path);
    }
};

#endif
