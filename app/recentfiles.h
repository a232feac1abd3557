// SPDX-License-Identifier: MIT
#ifndef TARVIK_RECENTFILES_H
#define TARVIK_RECENTFILES_H

#include "editorview.h"
#include "status.h"

#include <QStringList>

class ProfileFile;

// The files opened or saved last, newest first, as the File menu lists
// them; kept in the settings file's "Recent" section as File1 to File8.
class RecentFiles
{
public:
    static constexpr int MaxFiles = 8;

    const QStringList &files() const { return m_files; }

    // Puts a file first; an entry naming the same file moves up, and the
    // oldest falls off beyond MaxFiles.
    void add(const QString &fileName);
    void remove(const QString &fileName);

    // Empty and unreadable entries are skipped, repeated ones kept once.
    void read(const ProfileFile &profile);
    // Writes all eight keys, the unused ones empty.
    Status write(ProfileFile &profile) const;

private:
    QStringList m_files;
};

// The editor windows' view, from the settings file's "View" section. A
// font size outside MinFontPixels to MaxFontPixels gives the default.
ViewSettings readViewSettings(const ProfileFile &profile);
Status writeViewSettings(ProfileFile &profile, const ViewSettings &view);

#endif
