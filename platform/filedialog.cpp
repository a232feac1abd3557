// SPDX-License-Identifier: MIT
#include "filedialog.h"

#include "paths.h"

#include <QStringList>

FileDialog::FileDialog(Kind kind, const FileDialogRequest &request) : m_kind(kind), m_request(request)
{
}

std::optional<QString> FileDialog::execute(UserDialogs &dialogs)
{
    const std::optional<QString> chosen = m_kind == Kind::Open ? dialogs.openFileName(m_request)
                                                               : dialogs.saveFileName(m_request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    m_request.fileName = withDefaultExtension(*chosen, m_request.defaultExtension);
    return m_request.fileName;
}

std::optional<FileChoice> FileDialog::executeChoice(UserDialogs &dialogs)
{
    std::optional<FileChoice> chosen = dialogs.saveFileChoice(m_request);
    if (!chosen || chosen->fileName.isEmpty())
        return std::nullopt;
    QString extension = m_request.defaultExtension;
    if (m_request.extensionFollowsFilter) {
        const QString ofFilter = filterExtension(m_request.filter, chosen->filterIndex);
        if (!ofFilter.isEmpty())
            extension = ofFilter;
    }
    m_request.fileName = withDefaultExtension(chosen->fileName, extension);
    m_request.filterIndex = chosen->filterIndex;
    chosen->fileName = m_request.fileName;
    return chosen;
}

QString filterExtension(const QString &filter, int index)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    const qsizetype at = 2 * qsizetype(index) + 1;
    if (index < 0 || at >= parts.size())
        return QString();
    const QString first = parts.at(at).section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("*.")))
        return QString();
    const QString extension = first.mid(2);
    return extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')) ? QString()
                                                                                        : extension;
}

QString withDefaultExtension(const QString &fileName, const QString &extension)
{
    if (extension.isEmpty() || fileNameWithoutDirectory(fileName).contains(QLatin1Char('.')))
        return fileName;
    return fileName + QLatin1Char('.') + extension;
}
