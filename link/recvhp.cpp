// SPDX-License-Identifier: MIT
#include "recvhp.h"

#include "formbutton.h"
#include "linktexts.h"
#include "serialline.h"
#include "statustext.h"
#include "userdialogs.h"
#include "xmodem.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int ClientWidth = 344;
constexpr int ClientHeight = 117;

} // namespace

TReceiveFromHP::TReceiveFromHP(SerialLine &port, UserDialogs &dialogs, QWidget *parent)
    : LinkDialog(port, dialogs, parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_port(port),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ReceiveFromHP"));
    setWindowTitle(LinkTexts::receiveTitle());
    setFixedSize(ClientWidth, ClientHeight);

    makeStatusLine(ClientWidth, Label1, StatusLabel);
    ProgressLabel = new StatusText(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setGeometry(16, 42, ClientWidth - 32, Label1->height());

    AbortButton = makeButton(this, "AbortButton", LinkTexts::abort(), buttonPlace(127), true,
                             QStyle::SP_BrowserStop);
    AbortButton->setEnabled(false);
    CloseButton = makeButton(this, "CloseButton", LinkTexts::close(), buttonPlace(239), true,
                             QStyle::SP_DialogCloseButton);
    // Closing is refused while blocks are coming in (Close is disabled then).
    closeOnlyBy(CloseButton);

    ReceiveTimer = new QTimer(this);
    ReceiveTimer->setObjectName(QStringLiteral("ReceiveTimer"));
    ReceiveTimer->setInterval(TickMilliseconds);
    ReceiveTimer->setTimerType(Qt::PreciseTimer);

    ProgressLabel->setText(LinkTexts::receivedSoFar(0, 0));
    connect(AbortButton, &QPushButton::clicked, this, &TReceiveFromHP::AbortButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TReceiveFromHP::CloseButtonClick);
    connect(ReceiveTimer, &QTimer::timeout, this, &TReceiveFromHP::TimerProc);
}

QByteArray TReceiveFromHP::takeReceived()
{
    return m_receiver.takeData();
}

void TReceiveFromHP::setTickMilliseconds(int milliseconds)
{
    ReceiveTimer->setInterval(milliseconds);
}

void TReceiveFromHP::AbortButtonClick()
{
    m_receiver.abort();
}

void TReceiveFromHP::CloseButtonClick()
{
    reject();
}

void TReceiveFromHP::TimerProc()
{
    m_receiver.tick();
    runStep();
    StatusLabel->present();
    ProgressLabel->present();
}

void TReceiveFromHP::FormShow()
{
    // Nothing of an earlier showing counts, also when the port fails now.
    m_receiver.reset();
    m_view.shown();
}

void TReceiveFromHP::FormActivate()
{
    m_bytesConnection = connect(&m_port, &SerialLine::bytesArrived, this, &TReceiveFromHP::runStep);
    // The loss can be noticed inside a write, in the middle of a step; the
    // transfer is ended after that step.
    m_lostConnection = connect(
        &m_port, &SerialLine::lineLost, this,
        [this] {
            if (isActive())
                m_receiver.lineLost();
        },
        Qt::QueuedConnection);
    m_view.listening();
    m_receiver.start();
}

void TReceiveFromHP::FormDeactivate()
{
    // Closed while still listening: the CANs tell a sender that may have
    // started meanwhile.
    m_receiver.abort();
    setTimerEnabled(false);
    disconnect(m_bytesConnection);
    disconnect(m_lostConnection);
}

void TReceiveFromHP::runStep()
{
    // A flood is read in slices, so the dialog stays responsive to Abort.
    if (isActive() && m_receiver.pollLine())
        m_step.queue();
}

void TReceiveFromHP::writeBytes(const QByteArray &bytes)
{
    if (m_port.isOpen())
        m_port.WriteComm(bytes.constData(), int(bytes.size()));
}

int TReceiveFromHP::readBytes(char *buffer, int maxBytes)
{
    return m_port.isOpen() ? m_port.ReadComm(buffer, maxBytes) : 0;
}

void TReceiveFromHP::setStatus(const QString &text)
{
    StatusLabel->setText(text);
}

void TReceiveFromHP::setProgress(const QString &text)
{
    ProgressLabel->setText(text);
}

void TReceiveFromHP::setAbortEnabled(bool enabled)
{
    AbortButton->setEnabled(enabled);
}

void TReceiveFromHP::setCloseEnabled(bool enabled)
{
    CloseButton->setEnabled(enabled);
}

void TReceiveFromHP::setCloseDefault(bool isDefault)
{
    CloseButton->setDefault(isDefault);
    if (isDefault)
        CloseButton->setFocus();
}

void TReceiveFromHP::setTimerEnabled(bool enabled)
{
    // While the timer runs, the texts that change with every block are
    // painted on its tick only.
    StatusLabel->setPaintHeld(enabled);
    ProgressLabel->setPaintHeld(enabled);
    if (enabled)
        ReceiveTimer->start();
    else
        ReceiveTimer->stop();
}

void TReceiveFromHP::showWarning(const QString &text)
{
    if (isActive())
        showWarningBox(m_dialogs, text, this);
}

void TReceiveFromHP::beep(BeepKind kind)
{
    m_dialogs.beep(kind);
}
