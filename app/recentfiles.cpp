// SPDX-License-Identifier: MIT
#include "recentfiles.h"

#include "profile.h"

#include <QFileInfo>

namespace {

const QString Recent = QStringLiteral("Recent");
const QString View = QStringLiteral("View");

QString fileKey(int number)
{
    return QStringLiteral("File%1").arg(number);
}

// Two names for one file: the same absolute path.
bool sameFile(const QString &one, const QString &other)
{
    return QFileInfo(one).absoluteFilePath() == QFileInfo(other).absoluteFilePath();
}

} // namespace

void RecentFiles::add(const QString &fileName)
{
    remove(fileName);
    m_files.prepend(QFileInfo(fileName).absoluteFilePath());
    while (m_files.size() > MaxFiles)
        m_files.removeLast();
}

void RecentFiles::remove(const QString &fileName)
{
    m_files.removeIf([&fileName](const QString &file) { return sameFile(file, fileName); });
}

void RecentFiles::read(const ProfileFile &profile)
{
    m_files.clear();
    for (int number = 1; number <= MaxFiles; ++number) {
        const QString file = profile.readString(Recent, fileKey(number), QString());
        const bool known = std::any_of(m_files.cbegin(), m_files.cend(),
                                       [&file](const QString &kept) { return sameFile(kept, file); });
        if (!file.isEmpty() && !known)
            m_files.append(file);
    }
}

Status RecentFiles::write(ProfileFile &profile) const
{
    for (int number = 1; number <= MaxFiles; ++number) {
        const QString file = number <= m_files.size() ? m_files.at(number - 1) : QString();
        const Status written = profile.writeString(Recent, fileKey(number), file);
        if (!written.isOk())
            return written;
    }
    return Status::ok();
}

ViewSettings readViewSettings(const ProfileFile &profile)
{
    ViewSettings view;
    view.wordWrap = profile.readBool(View, QStringLiteral("WordWrap"), view.wordWrap);
    const int pixels = profile.readInteger(View, QStringLiteral("FontSize"), view.fontPixels);
    if (pixels >= ViewSettings::MinFontPixels && pixels <= ViewSettings::MaxFontPixels)
        view.fontPixels = pixels;
    view.colouring = profile.readBool(View, QStringLiteral("Colouring"), view.colouring);
    return view;
}

Status writeViewSettings(ProfileFile &profile, const ViewSettings &view)
{
    Status written = profile.writeBool(View, QStringLiteral("WordWrap"), view.wordWrap);
    if (written.isOk())
        written = profile.writeInteger(View, QStringLiteral("FontSize"), view.fontPixels);
    if (written.isOk())
        written = profile.writeBool(View, QStringLiteral("Colouring"), view.colouring);
    return written;
}
