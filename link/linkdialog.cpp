// SPDX-License-Identifier: MIT
#include "linkdialog.h"

#include "linktexts.h"
#include "serialline.h"
#include "statustext.h"
#include "userdialogs.h"

#include <QHideEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRect>
#include <QShowEvent>

LinkDialog::LinkDialog(SerialLine &port, UserDialogs &dialogs, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_port(port), m_dialogs(dialogs)
{
}

void LinkDialog::makeStatusLine(int clientWidth, QLabel *&caption, StatusText *&status)
{
    caption = new QLabel(LinkTexts::statusCaption(), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->move(16, 12);
    caption->adjustSize();
    status = new StatusText(this);
    status->setObjectName(QStringLiteral("StatusLabel"));
    const int statusX = caption->x() + caption->width();
    status->setGeometry(statusX, 12, clientWidth - 16 - statusX, caption->height());
}

QRect LinkDialog::buttonPlace(int left)
{
    return QRect(left, 76, 89, 33);
}

void LinkDialog::reject()
{
    if (!m_close || m_close->isEnabled())
        QDialog::reject();
}

void LinkDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
    const Status opened = m_port.InitComPort();
    if (!opened.isOk()) {
        showPlainBox(m_dialogs, opened);
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_active = true;
    FormActivate();
}

void LinkDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous() || !m_shown)
        return;
    m_shown = false;
    if (m_active) {
        m_active = false;
        FormDeactivate();
    }
    // Also after a failed open, whose close fails as well and says so.
    showPlainBox(m_dialogs, m_port.CloseComPort());
}
