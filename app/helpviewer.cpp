// SPDX-License-Identifier: MIT
#include "helpviewer.h"

#include "apptexts.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>

HelpViewer::HelpViewer(QWidget *owner) : m_owner(owner)
{
}

Status HelpViewer::showFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(AppTexts::cannotOpenHelp(fileName));
    if (!m_window) {
        auto *browser = new QTextBrowser(m_owner);
        browser->setWindowFlag(Qt::Window);
        browser->setObjectName(QStringLiteral("HelpWindow"));
        browser->setWindowTitle(AppTexts::helpTitle());
        browser->setOpenExternalLinks(false);
        browser->resize(560, 480);
        m_window = browser;
    }
    m_window->setSearchPaths({QFileInfo(fileName).absolutePath()});
    m_window->setHtml(QString::fromUtf8(file.readAll()));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return Status::ok();
}

void HelpViewer::close()
{
    if (m_window)
        m_window->close();
}
